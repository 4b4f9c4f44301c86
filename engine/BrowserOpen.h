#pragma once
// Opening the published gallery in the program the desktop associates
// with it.

#include <string>

// The full path of the program that opens the document, empty when there
// is none or the document does not exist. The document may be enclosed in
// double quotes; folder, when given, is where a relative document lies.
std::string FindExecutableFor(const std::string& document, const std::string& folder = std::string());

// Starts the associated program with the document's path as its one
// argument; does nothing when there is no such program.
void OpenInBrowser(const std::string& document);
