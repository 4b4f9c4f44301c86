#pragma once
// The maker's addresses, one of each for every place that names them: the
// gallery pages' credits, the windows' web links, the about box and the
// feedback mail.

// The maker's home page.
inline constexpr const char* kMakerWebAddress = "https://vantelo-album.example.org/";
// Where suggestions and questions go.
inline constexpr const char* kSupportMailAddress = "support@vantelo-album.example.org";
