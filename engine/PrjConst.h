#pragma once
// The message table: every text the program shows outside its window
// layouts. Each text is looked up through the translation catalogue at
// every use, so a language file loaded at start-up replaces it.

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
