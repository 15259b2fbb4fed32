/*
 * Tests width and resolution independently of each other, so one page can raise both findings.
 */
#include "imaging/FaxFormatCheck.h"

FaxFormatFindings CheckFaxPage(int width, int bitsPerPixel, int xDpi, int yDpi)
{
    FaxFormatFindings findings;
    findings.wrongWidth = bitsPerPixel == 1 ? width != 1728 : (width != 1700 && width != 1694);
    findings.wrongResolution = !(xDpi >= 200 && yDpi >= 98);
    return findings;
}
