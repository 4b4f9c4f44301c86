#include "StylePackage.h"

#include "AppFolders.h"
#include "CabSTComps.h"
#include "PathUtils.h"
#include "StyleList.h"
#include "SysUtils.h"

std::string ExtractStyle(const std::string& styleName)
{
    const std::string styleFolder = GetAlbumTempFolder() + "style/";
    // A folder that cannot be made shows up as the cabinet's write error.
    ForceDirectories(styleFolder);
    TSTCabReader reader;
    // Flags 0: the continuation cabinets of a set are followed.
    reader.ExtractFiles(StyleFilePath(ProgramFolder + "styles/", styleName, ".cab"), styleFolder, 0);
    return styleFolder;
}

void AssignTemplates(const std::string& styleFolder, const std::string& albumFolder, TPageProducers& producers)
{
    producers.ppIndex.SetHTMLFile(styleFolder + "_index.tpl");
    producers.ppSmalImage.SetHTMLFile(styleFolder + "_smalimage.tpl");
    producers.ppNav.SetHTMLFile(styleFolder + "_navigation.tpl");
    producers.ppImage.SetHTMLFile(styleFolder + "_image.tpl");
    producers.ppImgNav.SetHTMLFile(styleFolder + "_imagenav.tpl");

    const std::string source = WithSlash(styleFolder) + "files/";
    std::string destination = albumFolder;
    AddSlashIfNotBlank(destination);
    // Files already in the album folder are kept; a copy that stops early
    // leaves the pages without some style files, which they survive.
    if (DirectoryExists(source))
        CopyFolderFiles(source, destination);
}
