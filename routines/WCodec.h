#pragma once
// Windows-1252, the code page of the settings, exchange and legal files and of the clocks' punch
// files. Reading keeps every byte: the five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same code, and writing gives them back.
// Writing puts "?" for each UTF-16 unit the code page has no byte for.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString Decode1252(QByteArrayView bytes);
QByteArray Encode1252(QStringView text);
