#pragma once

// Whether a page suits a fax: its width and its resolution. The image is never changed; the
// document only warns.
struct FaxFormatFindings {
    bool wrongWidth = false;
    bool wrongResolution = false;
};

// A 1-bit page must be 1728 pixels wide, any other page 1700 or 1694; the resolution must be at
// least 200 dpi across and 98 dpi down.
FaxFormatFindings CheckFaxPage(int width, int bitsPerPixel, int xDpi, int yDpi);

inline constexpr const char* kFaxCheckSection = "Methods_Settings";
inline constexpr const char* kCheckSizeKey = "Check_Size";
inline constexpr const char* kCheckDpiKey = "Check_DPI";
inline constexpr const char* kWrongWidthCaption = "Incorrect Width Detected";
inline constexpr const char* kWrongWidthText
    = "The selected file is using an incorrect fax width. Quillon Sendwell will adjust the width at fax time, "
      "however this may alter the appearance of the faxed file.";
inline constexpr const char* kWrongResolutionCaption = "Incorrect Resolution Detected";
inline constexpr const char* kWrongResolutionText
    = "The selected file is using an incorrect fax resolution. Quillon Sendwell will adjust the resolution at fax "
      "time, however this may alter the appearance of the faxed file.";
