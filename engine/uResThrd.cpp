#include "uResThrd.h"

#include <memory>
#include <optional>

#include "ImageCodec.h"
#include "ImageIO.h"
#include "JpegMarkers.h"
#include "Resample.h"

bool PublishedByCopy(const std::string& path) { return FileTypeOfFile(path) == TImageFileType::JPEG; }

TReszeThread::~TReszeThread()
{
    // The thread reads FProps and steps the bar until it ends.
    Abort();
    WaitFor();
}

void TReszeThread::Execute()
{
    FFileMutex = std::make_unique<TSyncMutex>();
    FFileMutex->SetName("smFileOp");
    FFileMutex->SetIdentifier("FILEOPERATION");
    FFileMutex->WaitInfinite = false;

    TFileBuffer buffer;
    for (int32_t i = FProps.FirstIndex; i <= FProps.LastIndex; ++i) {
        CheckSuspended();
        try {
            ProcessPicture(i, buffer);
        } catch (const Exception&) {
            // A picture that fails to decode because its file failed under
            // the reader is told as a failed read.
            buffer.CheckWhole();
            throw;
        }
        // The main thread steps the bar when it gets to it; the worker does
        // not wait for that.
        Queue([this] { UpdateProgress(); });
        if (FAbort || Terminated())
            break;
    }
}

void TReszeThread::WriteUnderLock(const std::vector<TOutFile>& files)
{
    // One hold for all files of a picture: every worker waits its turn for
    // the lock, and a turn costs more than writing a thumbnail does.
    TSyncMutexGuard guard(*FFileMutex);
    // Published files are made again by the next run: not worth a flush.
    for (const TOutFile& file : files)
        WriteFileBytes(file.Path, file.Bytes, TFlush::Lazily);
}

void TReszeThread::ProcessPicture(int32_t index, TFileBuffer& buffer)
{
    std::string source;
    {
        // Only the mapping of the file's bytes is made under the lock.
        TSyncMutexGuard guard(*FFileMutex);
        source = FProps.FileList->at(size_t(index));
        buffer.ReadFile(source);
    }
    // Of the hundreds of pictures a run publishes, the error names the one
    // it was met in.
    const std::string& name = FProps.PublishedNames.at(size_t(index));
    ReadingPictureFile(source, [&] { PublishPicture(source, name, buffer); });
}

void TReszeThread::PublishPicture(const std::string& source, const std::string& name, TFileBuffer& buffer)
{
    TVAProperties& s = FProps.AlbumSettings;
    const uint8_t* const bytes = buffer.Data();
    const size_t byteCount = buffer.Size();
    const TImageFileType type = FileTypeOfPicture(source, bytes, byteCount);
    const TImageCodec& codec = CodecFor(type);
    const TPictureInfo header = codec.ReadInfo(bytes, byteCount);

    if (s.SmartResize) {
        const bool landscape = header.Width > header.Height;
        s.UseWidth = landscape;
        s.UseHeight = !landscape;
    }
    // Every size follows from the picture's own dimensions, whatever scale
    // it is decoded at.
    const TPictureSize full{header.Width, header.Height};
    const std::optional<TPictureSize> pictureSize =
        s.ResizeImages ? ComputeResampleSize(full.Width, full.Height, s.ImageSize, s.UseWidth, s.UseHeight)
                       : std::nullopt;
    const TPictureSize current = pictureSize.value_or(full);
    const std::optional<TPictureSize> thumbSize =
        ComputeResampleSize(current.Width, current.Height, s.ThumbSize, s.UseWidth, s.UseHeight);
    // With resizing off, JPEG files were copied as they are; other
    // pictures are published as JPEG at their own size.
    const bool writeFullSize = !s.ResizeImages && type != TImageFileType::JPEG;

    TDecodeRequest request;
    if (s.ResizeImages && pictureSize) {
        request = {pictureSize->Width, pictureSize->Height};
    } else if (!s.ResizeImages && !writeFullSize && thumbSize) {
        request = {thumbSize->Width, thumbSize->Height};
    }
    TBitmap bitmap;
    TPictureInfo info;
    codec.Decode(bytes, byteCount, request, bitmap, info);
    // A file that shrank or failed while it was decoded is not published.
    buffer.CheckWhole();
    // A transparent picture is published as the views show it: on white.
    CompositeOverWhite(bitmap);

    // The bitmap stands as the source's orientation said; the encoder
    // writes Orientation 1 with the rest of the EXIF. A thumbnail of a few kilobytes carries the picture's metadata, not
    // megabytes of what describes the source file (editing history,
    // content credentials that no longer match, further pictures' index).
    KeepPublishedMarkers(info.Meta.Markers);

    const std::string& folder = s.TargetFolder;
    std::vector<TOutFile> out;
    if (s.ResizeImages || writeFullSize) {
        if (bitmap.Width != current.Width || bitmap.Height != current.Height)
            ResampleBicubic(bitmap, current.Width, current.Height);
        out.push_back({folder + FProps.ImagesSubfolder + "/" + name, JpegCodec().Encode(bitmap, info.Meta)});
    }
    if (thumbSize)
        ResampleBicubic(bitmap, thumbSize->Width, thumbSize->Height);
    // The thumbnail is written last: a picture whose thumbnail is there is
    // published whole.
    out.push_back({folder + FProps.ThumbnailsSubfolder + "/" + name, JpegCodec().Encode(bitmap, info.Meta)});
    WriteUnderLock(out);
}

void TReszeThread::UpdateProgress()
{
    TSyncMutex progressMutex;
    progressMutex.SetName("smUP");
    progressMutex.SetIdentifier("UPDATEPROGRES");
    progressMutex.WaitInfinite = false;
    TSyncMutexGuard guard(progressMutex);
    if (FProgressBar)
        FProgressBar->SetPosition(FProgressBar->Position() + 1);
}
