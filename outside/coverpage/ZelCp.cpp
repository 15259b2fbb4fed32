/*
 * Implements the calls through which a program opens a template, walks its objects, fills in text
 * and pictures, and renders the page to a file. The walk is a cursor kept in the document:
 * ZelCpFirstObject and ZelCpNextObject move it, and ZelCpSetObject writes to the object it stands
 * on, so a fill alternates the two. Records are filled by FillRecord, which copies the text out
 * into a buffer owned by the document. Cursor, buffers and pictures belong to one handle, the
 * option and callback are shared by all threads, and the error text is kept per thread.
 */
#include "outside/coverpage/ZelCp.h"

#include <QFile>
#include <QGuiApplication>
#include <atomic>
#include <cstring>
#include <string>

#include "outside/coverpage/CpPageFiles.h"
#include "outside/coverpage/CpRender.h"
#include "outside/coverpage/ZelCpDocument.h"

namespace {

thread_local std::string t_lastError;
std::atomic<int> g_option { 0 };
std::atomic<ZelCpCallback> g_callback { nullptr };
constexpr int kJpegQuality = 85;

// Copies text into a buffer as UTF-8, cut on a character boundary, always terminated.
void CopyUtf8(const QString& text, char* buffer)
{
    const QByteArray utf8 = text.toUtf8();
    // If the first byte left out is a continuation byte, the cut lies inside a character and moves
    // back to its start. For a longer text of two-byte characters n starts at 4095, in the middle
    // of a pair, and ends at 4094, which keeps 2047 whole characters.
    qsizetype n = std::min<qsizetype>(utf8.size(), kZelCpTextBufferSize - 1);
    while (n > 0 && n < utf8.size() && (uchar(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), size_t(n));
    buffer[n] = '\0';
}

// Returns 0 for a null argument or an index out of range, before the record is touched. The text
// handed out is a copy, so editing it leaves the template as it is until ZelCpSetObject; handing
// out the same object again overwrites it.
int FillRecord(ZelCpHandle handle, int index, ZelCpObjectRecord* record)
{
    if (!handle || !record || index < 0 || index >= int(handle->tpl.objects.size()))
        return 0;
    const coverpage::CpObject& obj = handle->tpl.objects[size_t(index)];
    // Resizing moves the owning pointers and not the arrays, so pText in records handed out
    // earlier still points at its buffer.
    if (handle->buffers.size() < handle->tpl.objects.size())
        handle->buffers.resize(handle->tpl.objects.size());
    auto& buffer = handle->buffers[size_t(index)];
    if (!buffer)
        buffer = std::make_unique<char[]>(kZelCpTextBufferSize);
    CopyUtf8(obj.text, buffer.get());
    *record = ZelCpObjectRecord {};
    record->nType = int(obj.type);
    record->nFieldCode = obj.type == coverpage::CpObjectType::Field ? obj.fieldCode : 0;
    record->pText = buffer.get();
    record->nObject = index;
    return 1;
}

} // namespace

void ZelCpSetLastError(const QString& text)
{
    t_lastError = text.toStdString();
}

// The pointer holds until the next error is set on this thread. Successful calls here do not clear
// the text, so it means something only after a failure.
const char* ZelCpGetLastError()
{
    return t_lastError.c_str();
}

ZelCpHandle ZelCpAdopt(coverpage::CpTemplate tpl, const QString& path)
{
    auto* doc = new ZelCpDocument;
    doc->tpl = std::move(tpl);
    doc->path = path;
    return doc;
}

ZelCpHandle ZelCpLoad(const char* path)
{
    if (!path) {
        ZelCpSetLastError(QStringLiteral("no template named"));
        return nullptr;
    }
    coverpage::CpTemplate tpl;
    QString error;
    const QString name = QFile::decodeName(path);
    if (!coverpage::LoadTemplate(name, tpl, &error)) {
        ZelCpSetLastError(error);
        return nullptr;
    }
    return ZelCpAdopt(std::move(tpl), name);
}

// Frees the adopted pictures as well, so a picture accepted by ZelCpUpdateObject must not also go
// to ZelCpFreeBitmap.
void ZelCpFree(ZelCpHandle handle)
{
    delete handle;
}

int ZelCpFirstObject(ZelCpHandle handle, ZelCpObjectRecord* record)
{
    if (!handle)
        return 0;
    // Reset first, so that a failed start, as on an empty template, leaves no object for
    // ZelCpNextObject or ZelCpSetObject to work from.
    handle->lastReturned = -1;
    if (!FillRecord(handle, 0, record))
        return 0;
    handle->lastReturned = 0;
    return 1;
}

int ZelCpNextObject(ZelCpHandle handle, ZelCpObjectRecord* record)
{
    if (!handle || handle->lastReturned < 0 || !FillRecord(handle, handle->lastReturned + 1, record))
        return 0;
    // Advanced only on success: past the end the cursor stays on the last object, which
    // ZelCpSetObject can still fill.
    ++handle->lastReturned;
    return 1;
}

int ZelCpSetObject(ZelCpHandle handle, ZelCpObjectRecord* record)
{
    if (!handle || !record || !record->pText || handle->lastReturned < 0
        || handle->lastReturned >= int(handle->tpl.objects.size()))
        return 0;
    // The target is the cursor's object; record->nObject plays no part here.
    coverpage::CpObject& obj = handle->tpl.objects[size_t(handle->lastReturned)];
    if (!obj.IsTextual())
        return 0;
    QString text = QString::fromUtf8(record->pText, qsizetype(::strnlen(record->pText, kZelCpTextBufferSize - 1)));
    if (!obj.multiline) {
        // The pair goes first, so "a\r\nb" becomes "a b" with one blank and not two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    obj.text = text.left(coverpage::kMaxTextChars);
    // A shorter text could leave the caret of the field being typed into beyond its end.
    if (handle->focused == handle->lastReturned)
        handle->caret = std::min(handle->caret, int(obj.text.size()));
    return 1;
}

int ZelCpGetObject(ZelCpHandle handle, ZelCpObjectRecord* record)
{
    return handle ? FillRecord(handle, handle->lastDoubleClicked, record) : 0;
}

// Unlike ZelCpSetObject, this goes by record->nObject, so it also works on a record from
// ZelCpGetObject, which does not move the cursor.
int ZelCpUpdateObject(ZelCpHandle handle, ZelCpObjectRecord* record)
{
    if (!handle || !record || record->nObject < 0 || record->nObject >= int(handle->tpl.objects.size()))
        return 0;
    coverpage::CpObject& obj = handle->tpl.objects[size_t(record->nObject)];
    if (obj.type != coverpage::CpObjectType::Picture || !record->hPicture)
        return 0;
    QString error;
    if (!coverpage::PictureFits(handle->tpl, record->hPicture->image, record->nObject, &error)) {
        ZelCpSetLastError(error);
        return 0;
    }
    obj.picture = record->hPicture->image;
    // One picture may be applied to several objects, but it must enter the owning list once, or it
    // would be deleted twice with the document.
    for (const auto& owned : handle->adopted)
        if (owned.get() == record->hPicture)
            return 1;
    handle->adopted.emplace_back(record->hPicture);
    return 1;
}

ZelCpPicture ZelCpLoadBitmap(const char* path, int isBitmap)
{
    if (!path) {
        ZelCpSetLastError(QStringLiteral("no picture named"));
        return nullptr;
    }
    QString error;
    const QString name = QFile::decodeName(path);
    QImage image = isBitmap ? coverpage::LoadPictureFile(name, &error) : coverpage::ReadTiffPicture(name, &error);
    if (image.isNull()) {
        ZelCpSetLastError(error);
        return nullptr;
    }
    return new ZelCpPictureData { std::move(image) };
}

void ZelCpFreeBitmap(ZelCpPicture picture)
{
    delete picture;
}

int ZelCpSaveImage(ZelCpHandle handle, const char* path, int mode, int format)
{
    // Text is drawn through Qt's font system, which exists only with a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ZelCpSetLastError(QStringLiteral("cover pages need a QGuiApplication to draw their text"));
        return 0;
    }
    coverpage::CpRaster raster;
    if (!handle || !path || !coverpage::RasterFor(handle->tpl, mode, format, raster)) {
        ZelCpSetLastError(QStringLiteral("unknown mode or format"));
        return 0;
    }
    // The raster chosen by RasterFor settles both the drawing and, through its colour flag,
    // whether a JPEG or a fax TIFF is written.
    const imaging::PageImage page = coverpage::RenderPage(handle->tpl, raster);
    if (page.IsNull()) {
        ZelCpSetLastError(QStringLiteral("out of memory"));
        return 0;
    }
    const QString name = QFile::decodeName(path);
    QString error;
    const bool ok = raster.colour
        ? coverpage::WriteJpeg(name, page, format == coverpage::kFormatJpegLab, kJpegQuality, &error)
        : coverpage::WriteFaxTiff(name, page, format, &error);
    if (!ok)
        ZelCpSetLastError(error);
    return ok ? 1 : 0;
}

void ZelCpSetOption(int option)
{
    g_option = option;
}

int ZelCpGetOption()
{
    return g_option;
}

void ZelCpSetCallback(ZelCpCallback callback)
{
    g_callback = callback;
}

ZelCpCallback ZelCpGetCallback()
{
    return g_callback;
}
