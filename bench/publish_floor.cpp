// The floor of publishing on this machine: the least work the job needs,
// done as directly as libjpeg allows. One process, one thread per core,
// each taking the next photo: read the file, decode it at the smallest DCT
// scale that still covers the picture size, shrink it to the picture and
// the thumbnail by taking the nearest pixel, and encode both at quality 80
// into files. No metadata, no lock, no progress, no pages: publishing can
// come near this time but not below it.
//
//   publish_floor --out DIR [--size 800] [--thumb 120] [--threads N] PHOTO...
//
// Prints the photos done, the threads and the seconds taken.

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// rgb holds width * height pixels of three bytes each, rows packed without padding.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// pub comes first so that the jpeg_error_mgr pointer libjpeg hands back can be cast to the whole
// struct in onError.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces libjpeg's error_exit, which would end the process, with a jump back to the setjmp in
// decode or encodeToFile; it never returns.
void onError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Sizes bytes from fstat and loops because read may return less. A read of 0 or an error before
// the end gives false; an empty file gives true with no bytes.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    bytes.resize(ok ? size_t(st.st_size) : 0);
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ::close(fd);
    return ok;
}

// The picture's size with its longer side made size, as publishing makes it.
void fitted(int width, int height, int size, int& w, int& h)
{
    // Integer division: 4000 x 3000 at 800 gives 800 x 600. A square takes the second branch and
    // gets size x size, and max keeps a very thin side at 1.
    if (width > height) {
        w = size;
        h = std::max(1, size * height / width);
    } else {
        h = size;
        w = std::max(1, size * width / height);
    }
}

bool decode(const std::vector<uint8_t>& bytes, int size, Picture& out)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    // Set before libjpeg is first called, so an error at any later step lands here and frees the
    // decompressor.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Requests three-byte RGB whatever the file's colour space, matching Picture's layout.
    cinfo.out_color_space = JCS_RGB;
    int w = 0, h = 0;
    fitted(int(cinfo.image_width), int(cinfo.image_height), size, w, h);
    // Tries scales 1/8 to 8/8 and keeps the first output that covers the fitted size. For 4000 x
    // 3000 at 800, 1/8 gives 500 x 375 (too small) and 2/8 gives 1000 x 750. If nothing smaller
    // covers it, the loop ends at 8/8, full size.
    for (unsigned m = 1; m <= 8; ++m) {
        cinfo.scale_num = m;
        cinfo.scale_denom = 8;
        jpeg_calc_output_dimensions(&cinfo);
        if (int(cinfo.output_width) >= w && int(cinfo.output_height) >= h)
            break;
    }
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Row pointers go straight into out.rgb, so libjpeg writes pixels in place;
        // output_scanline advances by however many rows were actually read.
        JSAMPROW rows[16];
        const unsigned first = cinfo.output_scanline;
        const unsigned count = std::min(16u, cinfo.output_height - first);
        for (unsigned i = 0; i < count; ++i)
            rows[i] = out.rgb.data() + size_t(first + i) * out.width * 3;
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void shrink(const Picture& from, int width, int height, Picture& to)
{
    to.width = width;
    to.height = height;
    to.rgb.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Nearest pixel by integer scaling: from 750 rows to 600, row 599 takes source row 599 *
        // 750 / 600 = 748.
        const uint8_t* src = from.rgb.data() + size_t(y * from.height / height) * from.width * 3;
        uint8_t* dst = to.rgb.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + 3 * x, src + size_t(x * from.width / width) * 3, 3);
    }
}

bool encodeToFile(const Picture& picture, const std::string& path)
{
    jpeg_compress_struct cinfo {};
    ErrorManager err {};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    // Declared before setjmp so the error path can free what jpeg_mem_dest allocated.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after it is set.
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quality-80 quantisation tables within baseline limits.
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const row pointers but only reads the rows here.
        JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data() + size_t(cinfo.next_scanline) * picture.width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    bool ok = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // The whole buffer goes out in one write; a short write fails the picture.
        ok = ::write(fd, buffer, size) == ssize_t(size);
        // A failing close fails the picture too.
        ok = ::close(fd) == 0 && ok;
    }
    std::free(buffer);
    return ok;
}

std::string baseName(const std::string& path)
{
    // Output files take the photo's file name alone, without its folders.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    int size = 800, thumb = 120;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> photos;
    // Any argument not taken as a flag with its value counts as a photo, including an unknown flag
    // or a flag given last without a value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--size" && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (arg == "--thumb" && i + 1 < argc)
            thumb = std::atoi(argv[++i]);
        else if (arg == "--threads" && i + 1 < argc)
            threads = unsigned(std::max(1, std::atoi(argv[++i])));
        else
            photos.push_back(arg);
    }
    // A non-numeric size or thumb reads as 0 through atoi and is refused here.
    if (out.empty() || size < 1 || thumb < 1) {
        std::fprintf(stderr, "usage: publish_floor --out DIR [--size 800] [--thumb 120] [--threads N] PHOTO...\n");
        return 2;
    }
    ::mkdir(out.c_str(), 0777);
    ::mkdir((out + "/images").c_str(), 0777);
    ::mkdir((out + "/thumbnails").c_str(), 0777);

    // Timing starts once the folders exist and covers reading, decoding, shrinking and writing
    // every photo.
    const auto start = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::atomic<int> done{0}, failed{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // Buffers belong to each thread and are reused from photo to photo, so their memory is
            // kept rather than allocated again.
            std::vector<uint8_t> bytes;
            Picture source, picture, thumbnail;
            // Each fetch of next gives this thread an index no other thread gets; past the last
            // photo the thread stops.
            for (size_t k = next++; k < photos.size(); k = next++) {
                const std::string name = baseName(photos[k]);
                int w = 0, h = 0, tw = 0, th = 0;
                bool ok = readFile(photos[k], bytes) && decode(bytes, size, source);
                if (ok) {
                    fitted(source.width, source.height, size, w, h);
                    shrink(source, w, h, picture);
                    // Fitted to the picture, not the source: 800 x 600 at 120 gives 120 x 90.
                    fitted(w, h, thumb, tw, th);
                    shrink(picture, tw, th, thumbnail);
                    ok = encodeToFile(picture, out + "/images/" + name)
                         && encodeToFile(thumbnail, out + "/thumbnails/" + name);
                }
                if (ok)
                    ++done;
                else
                    ++failed;
            }
        });
    }
    for (auto& t : pool)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("threads %u\n", threads);
    std::printf("pictures %d\n", done.load());
    std::printf("failed %d\n", failed.load());
    std::printf("seconds %.3f\n", seconds);
    // Exit status 1 if any photo failed.
    return failed ? 1 : 0;
}
