/*
 * Keeps one process-wide conversion callback; registering an empty function makes ConvertDocument
 * return false again.
 */
#include "shell/ui/DocumentConverter.h"

namespace {
DocumentConverter g_converter;
}

void SetDocumentConverter(DocumentConverter converter)
{
    g_converter = std::move(converter);
}

bool ConvertDocument(const QString& path)
{
    if (!g_converter)
        return false;
    g_converter(path);
    return true;
}
