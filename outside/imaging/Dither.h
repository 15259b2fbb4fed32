#pragma once

#include "outside/imaging/PageImage.h"

// Reducing pages to 1, 4 or 8 bits by error diffusion, and halftoning to 1 bit.
// Targets: 1 bit black/white; 4 bits the 16 VGA colours (16 greys for a grey page); 8 bits a
// 6x6x6 colour cube with 40 extra greys (256 greys for a grey page). Null on a bad depth.
namespace imaging {

enum class DitherKernel {
    FloydSteinberg,
    JarvisJudiceNinke,
    Smooth, // Stucki: wide and smooth
    Sharp, // Sierra Lite: narrow, keeps edges
};

PageImage Dither(const PageImage& page, DitherKernel kernel, int bits);
inline PageImage DitherFloyd(const PageImage& page, int bits)
{
    return Dither(page, DitherKernel::FloydSteinberg, bits);
}
inline PageImage DitherJarvis(const PageImage& page, int bits)
{
    return Dither(page, DitherKernel::JarvisJudiceNinke, bits);
}
inline PageImage DitherSmooth(const PageImage& page, int bits)
{
    return Dither(page, DitherKernel::Smooth, bits);
}
inline PageImage DitherSharp(const PageImage& page, int bits)
{
    return Dither(page, DitherKernel::Sharp, bits);
}

enum class HalftoneMethod { LineArt = 0, ErrorDiffusion = 1, OrderedDither = 2 };

// 1-bit page; intensity -128..128 lightens (positive) or darkens the page first.
PageImage Halftone(const PageImage& page, HalftoneMethod method, int intensity);

// The 8-bit target palette for colour pages: 216 cube colours then 40 greys.
std::vector<Rgb> CubePalette();

} // namespace imaging
