#pragma once
// The one in-memory picture type of the imaging layer: 8-bit RGB or RGBA
// samples, rows top-down without padding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An allocator whose new elements are left as the memory holds them:
// samples that are written right after need no pass of zeros first.
template <class T>
struct TUninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TUninitializedAllocator<U>;
    };
    TUninitializedAllocator() = default;
    template <class U>
    TUninitializedAllocator(const TUninitializedAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The samples of a bitmap: a byte vector that can grow without zeroing,
// and that compares with and converts to a plain byte vector.
class TPixelBuffer : public std::vector<uint8_t, TUninitializedAllocator<uint8_t>> {
public:
    using vector::vector;
    operator std::vector<uint8_t>() const { return std::vector<uint8_t>(begin(), end()); }
    friend bool operator==(const TPixelBuffer& a, const std::vector<uint8_t>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

struct TBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    // 3 (RGB) or 4 (RGBA).
    int32_t Channels = 3;
    // Bits per pixel of the picture as its file stored it (1, 4, 8, 16, 24,
    // 32, 48, ...), for captions such as 1600x1200x24bit.
    int32_t BitDepth = 24;
    TPixelBuffer Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool HasAlpha() const { return Channels == 4; }
    size_t Stride() const { return size_t(Width) * size_t(Channels); }
    uint8_t* Row(int32_t y) { return Pixels.data() + size_t(y) * Stride(); }
    const uint8_t* Row(int32_t y) const { return Pixels.data() + size_t(y) * Stride(); }

    // Sets the size and channel count; the samples are zero.
    void Allocate(int32_t width, int32_t height, int32_t channels);
    // The same with the samples left undefined, for callers that write
    // every one of them right after.
    void SetSize(int32_t width, int32_t height, int32_t channels);
    void Clear();
};
