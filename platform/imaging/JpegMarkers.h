#pragma once
// The IPTC block of JPEG files: the Photoshop image resources of APP13
// segments ("Photoshop 3.0", then resources signed "8BIM" or by other
// programs; IPTC is resource 8BIM 0x0404), and the rewrite of a JPEG
// file's IPTC that leaves every other byte of the file as it was. A block
// larger than a segment stands in consecutive APP13 segments, each with
// the header, and is read and written as one.

#include <cstdint>
#include <vector>

#include "ImageCodec.h"

constexpr uint8_t kMarkerAPP13 = 0xED;

// The IPTC datasets of the first Photoshop block holding resource 0x0404;
// an empty list when there is none.
TIPTCList IPTCFromMarkers(const std::vector<TJpegMarker>& markers);

// Puts the list into the markers: the 0x0404 resource of the Photoshop
// block holding one (else of the first block) is replaced or added, and
// the block is written back over as many segments as it needs, where its
// old segments stood. Every other resource, and bytes after the last one
// that are no resource, stay byte for byte. Without a block, one is added
// after the leading APP0 to APP12 segments. An empty list removes the
// resource, and the block when nothing else is left in it.
void StoreIPTCInMarkers(std::vector<TJpegMarker>& markers, const TIPTCList& list);

// The markers the encoder writes for a picture: the source's, with the
// APP13 block rebuilt when the list was changed or when no marker carries
// it yet (IPTC from a TIFF).
std::vector<TJpegMarker> MarkersForWriting(const TPictureMeta& meta);

// Sets the EXIF Orientation tag (of the main picture and of the EXIF
// thumbnail, stored as a SHORT or a LONG) to 1, "top left", wherever the
// Exif segments among the markers carry one, and the Orientation of the
// main XMP packet (tiff:Orientation) with it; every other byte stays. For
// copies whose pixels are shown as they are stored: a viewer that honours
// either would turn them once more. Returns true when a tag was changed.
bool ResetExifOrientation(std::vector<TJpegMarker>& markers);
// The same in a JPEG file's bytes, in place; a file that is not a JPEG or
// whose EXIF is damaged is left as it is.
bool ResetJpegFileExifOrientation(std::vector<uint8_t>& jpeg);

// Keeps one XMP packet: the first main packet (APP1
// "http://ns.adobe.com/xap/1.0/"). Extended XMP (the chain of APP1
// "http://ns.adobe.com/xmp/extension/" segments an editor may write, up to
// megabytes of history) and any later main packet are dropped; every other
// marker stays in its order. Returns true when a marker was dropped.
bool DropExtraXMP(std::vector<TJpegMarker>& markers);

// Keeps what a published picture or thumbnail needs of the source's
// markers: the EXIF segment, the IPTC block (a Photoshop block holding
// only the IPTC resource), the ICC profile (every APP2 ICC_PROFILE segment,
// in order), the main XMP packet, JFIF and Adobe segments, and comments,
// in their order. Every other application segment goes (content
// credentials in APP11, the multi-picture index, makers' segments, other
// Photoshop resources, extended XMP). Returns true when anything changed.
bool KeepPublishedMarkers(std::vector<TJpegMarker>& markers);
// The same in a JPEG file's bytes, whose frame, tables and compressed data
// stay as they are; the bytes after the picture's end (EOI) go too. A file
// that is not a JPEG or whose segments are damaged is left as it is.
bool KeepPublishedJpegFileMarkers(std::vector<uint8_t>& jpeg);

// The JPEG file with its IPTC replaced by the list: only the bytes of the
// old Photoshop block give way to the new one (or the new block goes in
// before the first segment after the leading APP0 to APP12 ones). Every
// other segment, bytes between segments that the decoder passes over, the
// compressed data from the first scan on and what follows the picture stay
// as they were, but for a multi-picture index, corrected to locate the
// further pictures after the picture's new end (TJpegTrailer). Raises
// EJpegTrailerUnkept when that index cannot be corrected: the picture's
// end cannot be found, or the index is damaged while bytes follow the
// picture.
std::vector<uint8_t> ReplaceJpegIPTC(const std::vector<uint8_t>& jpeg, const TIPTCList& list);

// The proof of a file given new IPTC data (ReplaceJpegIPTC) against the
// old one: the compressed data from the first scan to the file's end is
// the same bytes, every segment but the Photoshop block is as it was (the
// multi-picture index but for where it locates pictures), and the index
// still locates the further pictures (ProveJpegIndexKept). Raises
// ERewriteUnproven naming what differs.
void ProveJpegIPTCRewrite(const std::vector<uint8_t>& old, const std::vector<uint8_t>& rewritten);
