#include "ImageIO.h"

#include <cstdint>

#include "FileOps.h"

namespace {

std::string FileErrorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " \"" + ExpandFileName(path) + "\". " + SysErrorMessage(error);
}

// The end of a JPEG's scan header within the bytes: everything its header
// reader takes stands before it. 0 when it is not among them or the
// markers are not laid out plainly.
size_t JpegHeaderEnd(const std::vector<uint8_t>& bytes)
{
    const size_t size = bytes.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return 0;
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (bytes[pos] != 0xFF)
            return 0;
        const uint8_t marker = bytes[pos + 1];
        if (marker == 0xFF) {  // a fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            pos += 2;
            continue;
        }
        const size_t length = (size_t(bytes[pos + 2]) << 8) | bytes[pos + 3];
        if (length < 2)
            return 0;
        const size_t end = pos + 2 + length;
        if (marker == 0xDA)
            return end <= size ? end : 0;
        pos = end;
    }
    return 0;
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    return TReadOnlyFile(path).ReadPrefix(SIZE_MAX);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, TFlush flush)
{
    if (const int error = WriteWholeFile(path, bytes.data(), bytes.size(), flush))
        throw EFCreateError(FileErrorText("Cannot create file", path, error));
}

void TFileBuffer::ReadFile(const std::string& path)
{
    size_ = 0;
    const TReadOnlyFile file(path);
    const size_t size = size_t(file.Size());
    if (size > capacity_) {
        // Not cleared: only the bytes read are used.
        data_.reset(new uint8_t[size]);
        capacity_ = size;
    }
    size_ = file.ReadAt(0, data_.get(), size);
}

TImageFileType FileTypeOfFile(const std::string& path)
{
    uint8_t head[kSignatureBytes];
    try {
        const size_t n = TReadOnlyFile(path).ReadAt(0, head, sizeof head);
        return FileTypeOfPicture(path, head, n);
    } catch (const EFOpenError&) {
        return FileTypeOfPath(path);
    }
}

void TImageIO::LoadFromFile(const std::string& path, const TDecodeRequest& request)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    LoadFromBuffer(bytes, FileTypeOfPicture(path, bytes.data(), bytes.size()), request);
}

void TImageIO::LoadFromBuffer(const std::vector<uint8_t>& bytes, TImageFileType type, const TDecodeRequest& request)
{
    TBitmap bitmap;
    TPictureInfo info;
    CodecFor(type).Decode(bytes.data(), bytes.size(), request, bitmap, info);
    bitmap_ = std::move(bitmap);
    params_ = std::move(info);
}

void TImageIO::ReadInfoFromFile(const std::string& path)
{
    // Of a photo only its header is read: a JPEG's facts and markers stand
    // before its first scan. Anything else, or a header that does not end
    // within the first part, is read whole.
    constexpr size_t kHeadBytes = 256 * 1024;
    const TReadOnlyFile file(path);
    std::vector<uint8_t> bytes = file.ReadPrefix(kHeadBytes);
    if (bytes.size() == kHeadBytes) {
        const bool jpeg = FileTypeOfPicture(path, bytes.data(), bytes.size()) == TImageFileType::JPEG;
        if (const size_t end = jpeg ? JpegHeaderEnd(bytes) : 0)
            bytes.resize(end);
        else
            bytes = file.ReadPrefix(SIZE_MAX);
    }
    params_ = CodecFor(FileTypeOfPicture(path, bytes.data(), bytes.size())).ReadInfo(bytes.data(), bytes.size());
}

bool TImageIO::SaveToFile(const std::string& path) const
{
    const TImageCodec& codec = CodecFor(FileTypeOfPath(path));
    if (!codec.CanWrite())
        return false;
    WriteFileBytes(path, codec.Encode(bitmap_, params_.Meta));
    return true;
}

std::vector<uint8_t> TImageIO::SaveToBuffer(TImageFileType type) const
{
    return CodecFor(type).Encode(bitmap_, params_.Meta);
}
