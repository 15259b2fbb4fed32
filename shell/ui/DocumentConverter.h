#pragma once

#include <QString>
#include <functional>

// Office, HTML and PDF files are printed into fax pages by the fax printer link, which
// registers its conversion here; without it such files are not opened.
using DocumentConverter = std::function<void(const QString& path)>;
void SetDocumentConverter(DocumentConverter converter);
// False when no conversion is registered.
bool ConvertDocument(const QString& path);
