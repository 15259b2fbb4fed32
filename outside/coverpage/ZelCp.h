#pragma once

// The cover-page library as the programs call it: templates loaded by path, their objects
// walked and filled by field code, pictures exchanged, and the filled page saved as a fax
// image. Handles are independent of each other: several threads may each fill their own.
// The windows (editor, filler) are in outside/coverpage/ui/ZelCpWindow.h.

struct ZelCpDocument;
using ZelCpHandle = ZelCpDocument*;
struct ZelCpPictureData;
using ZelCpPicture = ZelCpPictureData*;

constexpr int kZelCpTypeText = 2;
constexpr int kZelCpTypePicture = 3;
constexpr int kZelCpTextBufferSize = 4096; // bytes of an object's text buffer, terminator included

// One object as the library hands it over. pText points at the object's own text buffer of
// kZelCpTextBufferSize bytes (UTF-8, zero-terminated), into which the program copies the
// field's text before ZelCpSetObject.
struct ZelCpObjectRecord {
    int nType = 0; // 2 text field, 3 picture; other values are objects the program leaves alone
    int nFieldCode = 0; // text fields: 1-18
    char* pText = nullptr;
    ZelCpPicture hPicture = nullptr;
    int nObject = -1; // the library's: which object this is
};

// Null when the template cannot be loaded (ZelCpGetLastError tells why).
ZelCpHandle ZelCpLoad(const char* path);
void ZelCpFree(ZelCpHandle handle);

// Nonzero with the first / next object in the record, 0 when there is none.
int ZelCpFirstObject(ZelCpHandle handle, ZelCpObjectRecord* record);
int ZelCpNextObject(ZelCpHandle handle, ZelCpObjectRecord* record);
// Stores the text in the record's buffer into the object last returned. A field that is
// not multi-line keeps its text on one line.
int ZelCpSetObject(ZelCpHandle handle, ZelCpObjectRecord* record);

// Nonzero with the object under the last double click of a window.
int ZelCpGetObject(ZelCpHandle handle, ZelCpObjectRecord* record);
// Applies the record's picture handle to its object; the document takes the picture over.
// 0 (the picture stays the caller's) when the object is no picture or the template's pictures
// would pass their pixel budget (the reason in ZelCpGetLastError).
int ZelCpUpdateObject(ZelCpHandle handle, ZelCpObjectRecord* record);

// isBitmap 1: a bitmap file (any picture file Qt reads); 0: a TIFF file. Null on failure.
ZelCpPicture ZelCpLoadBitmap(const char* path, int isBitmap);
// Frees a picture that was never applied to an object.
void ZelCpFreeBitmap(ZelCpPicture picture);

// Renders the filled page into path. mode 0 standard, 1 fine, 3 colour; format 0 TIFF for
// faxing, 1 GammaLink TIFF, 2 Bicom/NMS TIFF, 3 JPEG, 4 JPEG L*A*B. Nonzero on success.
int ZelCpSaveImage(ZelCpHandle handle, const char* path, int mode, int format);

// Option 1 outlines the text fields in the windows, so an operator sees where to type.
void ZelCpSetOption(int option);
int ZelCpGetOption();

// Called by the template editor after it saved a template: (1, number of objects).
using ZelCpCallback = int (*)(int, int);
void ZelCpSetCallback(ZelCpCallback callback);
ZelCpCallback ZelCpGetCallback();

// Why the last call on this thread failed.
const char* ZelCpGetLastError();
