#pragma once
// Windows-1252 ("ANSI" code page of Western Windows) with our own table for
// 0x80-0x9F; the other bytes are Latin-1. Qt only guarantees UTF and Latin-1
// codecs, so we do not depend on the system's.
#include <QByteArray>
#include <QString>

namespace Win1252 {

// Bytes -> text. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same number, as
// Windows does.
QString decodifica(const QByteArray& bytes);
QString decodifica(const char* datos, int longitud);

// Text -> bytes. A character outside the code page becomes `sustituto`;
// `*completo` (when given) is set to false if that happened.
QByteArray codifica(const QString& texto, char sustituto = '?', bool* completo = nullptr);

// Whether every character of the text exists in the code page.
bool cabe(const QString& texto);

// Whether the bytes are well-formed UTF-8 (used to tell a UTF-8 file from an
// old Windows one).
bool esUtf8(const QByteArray& bytes);

} // namespace Win1252
