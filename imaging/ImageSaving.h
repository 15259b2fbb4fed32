#pragma once

#include <functional>
#include <string>

#include "outside/imaging/PageImage.h"
#include "outside/imaging/TiffFormat.h"

// Writing the page of an image document in one of the save types of the Save As list. Every
// write goes to a temporary file that takes the target's name only once it is complete, so a
// failed or refused save leaves the old file as it was.
namespace imagesave {

// 1-based, as the Save As list orders them.
enum ImageSaveType {
    kSaveBmp = 1,
    kSaveDcx = 2,
    kSavePcx = 3,
    kSaveTga = 4,
    kSaveTiff = 5,
    kSaveMetafile = 6,
    kSaveClipboard = 7,
    kSaveCals = 8,
    kSaveJpeg = 9,
    kSavePng = 10,
    kSaveGammaLink = 11,
    kSaveBicomNms = 12,
};
constexpr int kSaveTypeCount = 12;

// The Save As list entry of a save type: "Bitmap Format (*.BMP)" and so on.
const char* FilterName(int saveType);
const char* FilterPatterns(int saveType);
// ".bmp" ... ".tif"; ".???" for any other value.
std::string GetFormatExtension(int saveType);
// The name with the extension of the type added when its file-name part has no '.'.
std::string WithSaveExtension(const std::string& path, int saveType);

// The writer's compression for a TIFF Compression tag value (201 for unknown ones).
imaging::TiffCompression CompressionOfTag(int tag);
// The compression page `page` of a TIFF file was written with; 201 when it cannot be read.
imaging::TiffCompression GetTiffPageCompression(const std::string& path, int page);

// The two fax board profiles take only pages of their own form.
bool GammaLinkAccepts(const imaging::PageImage& page);
bool BicomNmsAccepts(const imaging::PageImage& page);
inline constexpr const char* kGammaLinkRefused = "This image cannot be saved in GammaLink format!";
inline constexpr const char* kBicomNmsRefused = "This image cannot be saved in Bicom/NMS format!";
inline constexpr const char* kSavingFailed = "Saving image has failed !";

// What a TIFF save writes besides the page shown.
struct TiffChoice {
    imaging::TiffCompression compression = imaging::TiffCompression::Group4;
    imaging::FillOrder fillOrder = imaging::FillOrder::MsbFirst;
    bool currentPageOnly = true;
};

// The document's side of a save.
struct SaveSource {
    const imaging::PageImage* page = nullptr; // the page shown, with its unsaved changes
    int pageIndex = 0;
    int pageCount = 1;
    std::string path; // the document's own file
    bool sourceIsTiff = false; // the own file is a TIFF whose other pages can be copied as they are
    // Any other page of the document (for a whole-document TIFF save of a file that is no TIFF).
    std::function<imaging::PageImage(int)> otherPage;
};

struct SaveOutcome {
    bool saved = false;
    // The message for a failure: a text of this module, or the imaging layer's error text.
    std::string message;
    int pageCount = 1; // pages of the written file
};

// Writes the page (or for TIFF, the choice of pages) to target in the save type.
SaveOutcome SavePage(
    const std::string& target, int saveType, const SaveSource& source, const TiffChoice& tiff, int jpegQuality);

// Appends the page shown, or every page of the document, to the TIFF file destination; with
// all pages each other page keeps its own compression. False when any page failed.
bool AppendToTiff(const std::string& destination, const SaveSource& source, const TiffChoice& tiff);

} // namespace imagesave
