/*
 * Decodes and encodes PNG data in memory through libpng. One PngState per call is handed to libpng
 * as both error and I/O pointer, so the callbacks find the buffers and leave their message in it.
 * Decoding reads the header, checks the size, creates the page and lets libpng write straight into
 * its rows; encoding passes the page's rows to libpng and collects the output in a vector. This
 * works without repacking because PNG orders pixels within a byte as PageImage does.
 */
#include "outside/imaging/PngFormat.h"

#include "outside/imaging/FileBytes.h"
#include "outside/imaging/ImagingError.h"

#include <png.h>

#include <cstring>

// libpng reports errors by longjmp: the functions holding setjmp below keep only trivially
// destructible locals, and every C++ object lives in their callers.
namespace imaging {
namespace {

// Libpng keeps the address of this object, so it must stay in place until the png structs are
// destroyed. Reading uses data, size and pos; writing uses out.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* out = nullptr;
    char error[128] = {};
    // Header facts after ReadHeader.
    png_uint_32 width = 0, height = 0;
    int bpp = 0; // depth of the page to create
    bool grey = false;
    int paletteCount = 0;
    // A copy, because libpng's own palette goes away with the info struct, which DecodePng
    // destroys before it builds the page's palette.
    png_color palette[256] = {};
    png_uint_32 xppm = 0, yppm = 0;
};

// Libpng requires that an error handler does not return. The message is kept, cut to fit the
// buffer, and control jumps to the setjmp of the function now running.
void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof state->error, "PNG: %s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and the work goes on.
void OnWarning(png_structp, png_const_charp) { }

void ReadBytes(png_structp png, png_bytep to, png_size_t n)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // Comparing with the bytes left, rather than adding n to pos, cannot overflow, as pos never
    // exceeds size. png_error does not return, so the copy is not reached.
    if (n > state->size - state->pos)
        png_error(png, "data cut short");
    std::memcpy(to, state->data + state->pos, n);
    state->pos += n;
}

void WriteBytes(png_structp png, png_bytep from, png_size_t n)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), from, from + n);
}

void FlushNothing(png_structp) { }

// Fills in the header facts and selects the conversions that make libpng's rows fit a page of
// s.bpp bits. Must succeed before ReadRows.
bool ReadHeader(PngState& s)
{
    // Each function that calls libpng sets its own jump target, since one set in a function that
    // has already returned must not be jumped to.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &s, ReadBytes);
    png_set_user_limits(s.png, PageImage::kMaxDimension, PageImage::kMaxDimension);
    // Limits the memory libpng may take for a single chunk to 8 MB.
    png_set_chunk_malloc_max(s.png, 8 << 20);
    png_read_info(s.png, s.info);
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &s.width, &s.height, &depth, &type, &interlace, nullptr, nullptr);
    // Keeps the high byte of each 16-bit sample, so 0x12FF becomes 0x12.
    if (depth == 16)
        png_set_strip_16(s.png);
    // Alpha is discarded, not blended with a background: a transparent pixel shows its stored
    // colour.
    if (type & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(s.png);
    if (type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY) {
        s.grey = type == PNG_COLOR_TYPE_GRAY;
        s.bpp = depth == 16 ? 8 : depth;
        // A page has no 2-bit depth, so libpng spreads the pixels over one byte each: in a palette
        // image 0xE4 becomes the indexes 3, 2, 1, 0.
        if (depth == 2) {
            png_set_packing(s.png);
            s.bpp = 8;
        }
        if (type == PNG_COLOR_TYPE_PALETTE) {
            png_colorp colors = nullptr;
            if (png_get_PLTE(s.png, s.info, &colors, &s.paletteCount))
                std::memcpy(s.palette, colors, sizeof(png_color) * unsigned(std::min(s.paletteCount, 256)));
        }
    } else if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        s.grey = true;
        s.bpp = 8;
    } else {
        s.bpp = 24;
    }
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(s.png);
    int unit = 0;
    // Without the metre unit the two numbers give only the pixel's shape, not a resolution, so
    // they are dropped.
    if (png_get_pHYs(s.png, s.info, &s.xppm, &s.yppm, &unit) && unit != PNG_RESOLUTION_METER)
        s.xppm = s.yppm = 0;
    // Puts the conversions chosen above into effect, so it has to follow them and come before any
    // row is read.
    png_read_update_info(s.png, s.info);
    return true;
}

// Needs one pointer per image row. For an interlaced image libpng goes over the rows several
// times, so all must stay valid until the end.
bool ReadRows(PngState& s, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_read_image(s.png, rows);
    png_read_end(s.png, nullptr);
    return true;
}

// The header, palette and resolution must be set before png_write_info, which writes them ahead of
// the pixels. A palette count of 0 means no palette is written.
bool WriteAll(
    PngState& s, const PageImage& page, png_bytepp rows, int depth, int type, png_colorp palette, int paletteCount)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_write_fn(s.png, &s, WriteBytes, FlushNothing);
    png_set_IHDR(s.png, s.info, png_uint_32(page.Width()), png_uint_32(page.Height()), depth, type, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteCount > 0)
        png_set_PLTE(s.png, s.info, palette, paletteCount);
    if (page.XPixelsPerMeter() > 0 && page.YPixelsPerMeter() > 0)
        png_set_pHYs(s.png, s.info, png_uint_32(page.XPixelsPerMeter()), png_uint_32(page.YPixelsPerMeter()),
            PNG_RESOLUTION_METER);
    png_write_info(s.png, s.info);
    png_write_image(s.png, rows);
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

// Checks the signature first, then runs the steps under one ok flag, so that success and failure
// both pass through the single clean-up call.
PageImage DecodePng(const std::uint8_t* data, std::size_t size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        SetLastError(ImagingError::CorruptData, "Not a PNG file");
        return {};
    }
    PngState s;
    s.data = data;
    s.size = size;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    s.info = s.png ? png_create_info_struct(s.png) : nullptr;
    PageImage page;
    std::vector<png_bytep> rows;
    bool ok = s.info && ReadHeader(s);
    // Weighs the unpacked size against the length of the data before Create() takes memory.
    if (ok
        && (!PageImage::SizeAllowed(int(s.width), int(s.height), s.bpp)
            || !WithinDecodeBudget(PageImage::StrideFor(int(s.width), s.bpp) * std::size_t(s.height), size))) {
        // Placed in the state's buffer so that the common failure path below reports it.
        std::snprintf(s.error, sizeof s.error, "The PNG image is too large");
        ok = false;
    }
    if (ok) {
        page = PageImage::Create(int(s.width), int(s.height), s.bpp);
        ok = !page.IsNull();
    }
    if (ok) {
        for (int y = 0; y < page.Height(); ++y)
            rows.push_back(page.Row(y));
        ok = ReadRows(s, rows.data());
    }
    // Frees the structs on success and failure alike; s itself stays usable, and its message,
    // palette and resolution are read below.
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    if (!ok) {
        SetLastError(ImagingError::CorruptData, s.error[0] ? s.error : "Invalid PNG data");
        return {};
    }
    if (s.bpp != 24) {
        if (s.grey) {
            // Needed above all for 4 bits, where Create() sets the VGA colours instead of 16
            // greys.
            page.SetPalette(GreyPalette(1 << s.bpp));
        } else {
            // The palette is filled to its full size, with black for missing colours: a 4-bit
            // image with 10 colours gets black at 10 to 15.
            std::vector<Rgb> palette(std::size_t(1) << s.bpp, MakeRgb(0, 0, 0));
            for (int i = 0; i < s.paletteCount && std::size_t(i) < palette.size(); ++i)
                palette[std::size_t(i)] = MakeRgb(s.palette[i].red, s.palette[i].green, s.palette[i].blue);
            page.SetPalette(palette);
        }
    }
    // The file holds unsigned 32-bit values, while the page keeps int; a pair with a zero or an
    // outsized value leaves the resolution unset.
    if (s.xppm > 0 && s.yppm > 0 && s.xppm < 0x7FFFFFFF && s.yppm < 0x7FFFFFFF)
        page.SetPixelsPerMeter(int(s.xppm), int(s.yppm));
    return page;
}

PageImage LoadPng(const std::string& path)
{
    return DecodeFileBytes(path, DecodePng);
}

// Out is emptied first and may hold part of a file after a failure, so use it only when true is
// returned.
bool EncodePng(const PageImage& page, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (page.IsNull())
        return Fail(ImagingError::BadArgument, "No page to save");
    const int bpp = page.BitsPerPixel();
    // Only a palette equal to the standard greys can be left out of the file. A 1-bit page with
    // white at index 0 is written with its palette, so its indexes keep their meaning.
    const bool grey = bpp != 24 && page.Palette() == GreyPalette(1 << bpp);
    const int type = bpp == 24 ? PNG_COLOR_TYPE_RGB : grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
    png_color palette[256] = {};
    int paletteCount = 0;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        for (Rgb c : page.Palette()) {
            if (paletteCount == 256)
                break;
            palette[paletteCount++] = { png_byte(RedOf(c)), png_byte(GreenOf(c)), png_byte(BlueOf(c)) };
        }
    }
    std::vector<png_bytep> rows;
    // Libpng's row type is not const, although writing only reads the rows.
    for (int y = 0; y < page.Height(); ++y)
        rows.push_back(const_cast<png_bytep>(page.Row(y)));
    PngState s;
    s.out = &out;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    s.info = s.png ? png_create_info_struct(s.png) : nullptr;
    // PNG depth counts bits per channel, so a 24-bit page is written as 8 bits with three
    // channels.
    const bool ok = s.info && WriteAll(s, page, rows.data(), bpp == 24 ? 8 : bpp, type, palette, paletteCount);
    png_destroy_write_struct(&s.png, &s.info);
    if (!ok)
        return Fail(ImagingError::CannotWrite, s.error[0] ? s.error : "Cannot write PNG data");
    return true;
}

// The file is written only after encoding has succeeded, so a failed encode leaves an existing
// file as it was.
bool SavePng(const std::string& path, const PageImage& page)
{
    std::vector<std::uint8_t> bytes;
    return EncodePng(page, bytes) && WriteFileAtomically(path, bytes);
}

} // namespace imaging
