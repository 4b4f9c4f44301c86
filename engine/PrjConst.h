#pragma once
// The message table: every text the program shows outside its window
// layouts. Each text is looked up through the translation catalogue at
// every use, so a language file loaded at start-up replaces it.

#include <cstddef>
#include <cstdint>
#include <string>

std::string SFileMissingDeleteLink();
std::string SAttentionExcl();
std::string SCannotCreateAlbumFolder();
std::string SGalleryStyleAbsent();
std::string SGalleryHeaderAbsent();
std::string SGalleryNameAbsent();
std::string SEnterRows();
std::string SEnterColumns();
std::string SConfirmDeleteFiles();
std::string SAttention();
std::string SFinish();
std::string SNextPage();
std::string SRotateHint();
std::string SUse();
std::string SLeft();
std::string SSlash();
std::string SRight();
std::string SRotateButtons();
std::string SSearchHint();
std::string SEnterName();
std::string SEnterKeywords();
std::string SEnterCategory();
std::string SSaveInfoClick();
std::string SSaveInfoHere();
std::string SCopyImagesBadParams();
// A publish run refused for want of an album folder.
std::string SAlbumFolderAbsent();
// A publish run refused because it would write over, rename or clear away a
// picture of the project: %1 is the picture, %2 the album folder or the
// file the run would write.
std::string SPictureInClearedAlbum();
std::string SPictureOverwrittenByImage();
std::string SPictureOverwrittenByThumbnail();
std::string SPictureRenamed();
std::string SPictureOverwrittenByRenaming();
// %1 is the picture, %2 the page the run would write over it.
std::string SPictureOverwrittenByPage();
// A publish run refused because "Clear album folder" could not move the
// album folder (the one named) to the trash.
std::string SAlbumFolderNotCleared(const std::string& folder);

// Pictures left as they are by a turn or by saving search information: the
// heading of the one message, then a line per picture that says why.
std::string SPicturesLeftAsTheyAre();
std::string SFormatNotWritable(const std::string& name, const std::string& format);
std::string SFormatHoldsNoSearchInfo(const std::string& name, const std::string& format);
std::string STurnLosesFrames(const std::string& name, int frames, int lost);
std::string STurnLosesPages(const std::string& name, int pages, int lost);
std::string STurnLosesSampleBits(const std::string& name, int bits);
std::string STurnLosesTransparency(const std::string& name);
std::string STurnLosesInks(const std::string& name);
// A JPEG whose further pictures (after its own, located by its
// multi-picture index) a turn could not keep where readers find them.
std::string STurnLosesFollowingPictures(const std::string& name);
// A JPEG whose picture's end cannot be found (its decoder and its segments
// disagree, or it cannot be read through): what follows it, a video or
// further pictures, cannot be told apart from it.
std::string STurnPictureEndUnknown(const std::string& name);
// The same two for saving search information, which would leave the
// further pictures where the multi-picture index no longer finds them.
std::string SSaveInfoLosesFollowingPictures(const std::string& name);
std::string SSaveInfoPictureEndUnknown(const std::string& name);
std::string SSaveInfoLosesFrames(const std::string& name, int frames, int lost);
std::string SSaveInfoLosesPages(const std::string& name, int pages, int lost);
std::string SSaveInfoLosesSampleBits(const std::string& name, int bits);
std::string SSaveInfoLosesTransparency(const std::string& name);
std::string SSaveInfoLosesInks(const std::string& name);
// A TIFF whose picture cannot be turned as it is stored: compressed as
// JPEG, or with a compression (%2: its name) that is not written here,
// colours stored for blocks of pixels, pixels of a size that cannot be
// moved (%2: their bits), or a BigTIFF, which is not rewritten here.
std::string STurnReencodesJpeg(const std::string& name);
std::string STurnCompressionNotWritable(const std::string& name, const std::string& compression);
std::string STurnSubsampledColours(const std::string& name);
std::string STurnPixelBits(const std::string& name, int bits);
std::string STurnBigTiff(const std::string& name);
std::string STurnLeavesLayers(const std::string& name);
std::string STurnLeavesFurtherPictures(const std::string& name);
// A GIF with a plain text block: text drawn upright on a grid of its
// screen, which cannot turn with the picture.
std::string STurnLeavesDrawnText(const std::string& name);
std::string SSaveInfoBigTiff(const std::string& name);
// A rewrite whose result did not read back as meant; the file was kept.
std::string STurnNotWrittenWhole(const std::string& name);
std::string SSaveInfoNotWrittenWhole(const std::string& name);

// The one message of an add that left files out: the heading, a line per
// file that says why, and past twenty lines the number of the others.
std::string SPicturesLeftOut();
std::string SLeftOutName(const std::string& name);
std::string SLeftOutNotRegular(const std::string& name);
std::string SLeftOutMore(size_t count);

// The settings store's refusals of what it could not give back whole: a
// section, a value name or a value that it will not write (the shown
// section, name and value, and why), and a file whose sections it will
// not read.
std::string SStoreSectionRefused(const std::string& section, const std::string& why);
std::string SStoreNameRefused(const std::string& name, const std::string& section, const std::string& why);
std::string SStoreValueRefused(const std::string& value, const std::string& name, const std::string& section,
                               const std::string& why);
std::string SStoreLineEndNotKept();
std::string SStoreSectionSemicolon();
std::string SStoreSectionTooDeep(size_t levels);
std::string SStoreSectionEmptyLevel();
std::string SStoreNameEmpty();
std::string SStoreNameStart();
std::string SStoreNameEquals();
std::string SStoreNameBracket();
std::string SStoreFileTooDeep(const std::string& path, size_t levels);
// A project or settings file refused, unread, for its size (bytes) beyond
// the limit (limit bytes); both are told in whole megabytes, rounded up.
std::string SSettingsFileTooLarge(const std::string& path, uint64_t bytes, uint64_t limit);
