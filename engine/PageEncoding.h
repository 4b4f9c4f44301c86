#pragma once
// Texts that go into gallery pages are UTF-8 here; a page declares its
// charset, so those texts are converted into it before they are placed.

#include <string>

// The text converted for a page whose charset code is code (ASCII letter
// case ignored):
// - "KOI8-R": to Windows-1251, then through WinToKoi;
// - "UTF-8" or "UTF8": unchanged;
// - any other charset the system's converter knows and that keeps ASCII as
//   it is: converted, with characters the charset lacks written as numeric
//   character references (&#NNNN;);
// - anything else, a code with blanks in it among them: unchanged.
// Bytes that are not UTF-8 are passed on as they are. No HTML escaping:
// the references it writes must reach the page as references.
std::string EncodeForCharset(const std::string& text, const std::string& code);

// A text from outside (a picture's IPTC texts, a file name) made safe for
// a page: "&", "<", ">", '"' and "'" become character references, so the
// text reads the same in element content and in a quoted attribute value,
// and no tag of the page language hides in it for a later pass.
std::string EscapeHtml(const std::string& text);
