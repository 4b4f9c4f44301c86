#pragma once
// The character set of an IPTC list's texts, as its dataset 1:90 (Coded
// Character Set) names it by ISO 2022 escapes: ESC % G for UTF-8, or the
// ISO 8859 set that fills the upper half of the byte values (ESC - L for
// ISO 8859-5; writers store the designation with any of the intermediates
// "," "-" "." "/", often after ESC ( B for ASCII in the lower half).

#include <cstdint>
#include <string>
#include <string_view>

class TIPTCCharset {
public:
    // The set that the value of dataset 1:90 names. An empty value, or one
    // naming a set not known here, gives the set of texts that name none.
    static TIPTCCharset Named(const std::string& escapes);

    bool IsUTF8() const { return kind_ == TKind::UTF8; }
    // The text of a dataset's bytes. Texts that name no set are UTF-8 when
    // their bytes are valid UTF-8 and Windows-1252 otherwise.
    std::string ToUTF8(const std::string& bytes) const;

private:
    enum class TKind { Unnamed, UTF8, UpperHalf };
    TKind kind_ = TKind::Unnamed;
    const uint16_t* upper_ = nullptr;  // characters of the bytes 0x80 to 0xFF
};

// The value of dataset 1:90 that names UTF-8.
inline constexpr std::string_view kIPTCUTF8Escape = "\x1B%G";
