#pragma once
// Texts that go into gallery pages are UTF-8 here; a page declares its
// charset, so those texts are converted into it before they are placed.

#include <string>

// The text converted for a page whose charset code is code (ASCII letter
// case ignored):
// - "KOI8-R": to Windows-1251, then through WinToKoi;
// - "UTF-8" or "UTF8": unchanged;
// - any other charset the system's converter knows and that keeps ASCII as
//   it is: converted;
// - anything else, a code with blanks in it among them: unchanged.
// A converted text keeps its ASCII as it is, and a character outside ASCII
// is written in the charset only where the charset reads it back as the
// same character and it is not an ASCII byte there: a character the charset
// lacks, or has only a stand-in for ("<" for a guillemet, "?" for the euro
// sign in KOI8-R), becomes its numeric character reference (&#NNNN;). So
// conversion never adds markup nor changes a text.
// Bytes that are not UTF-8 are passed on as they are. No HTML escaping:
// the references it writes must reach the page as references.
std::string EncodeForCharset(const std::string& text, const std::string& code);

// A text from outside (a picture's IPTC texts, a file name) made safe for
// a page: "&", "<", ">", '"' and "'" become character references, so the
// text reads the same in element content and in a quoted attribute value,
// and no tag of the page language hides in it for a later pass.
std::string EscapeHtml(const std::string& text);
