#pragma once
// Helpers of the PDF tests: the external checkers (qpdf, poppler), reading a
// written file back, and a small PNG reader for comparing rendered pages.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

struct ToolResult {
    int exitCode = -1;
    QByteArray output;  // stdout and stderr
};
ToolResult RunTool(const QString& program, const QStringList& args);

// qpdf --check finds no error and no warning.
void ExpectValidPdf(const QString& path);
// Every cross-reference entry points at its object's "N 0 obj" line, and startxref
// at the "xref" line.
void ExpectExactXref(const QByteArray& pdf);
// The dictionary and stream of object n as written ("n 0 obj" .. "endobj").
QByteArray ObjectText(const QByteArray& pdf, int n);
// The bytes between "stream\r\n" and "endstream" of object n.
QByteArray StreamOf(const QByteArray& pdf, int n);

// A small JPEG made of real marker segments (not decodable). Its scan data hold a
// frame-header look-alike that a reader must not take for the picture's own.
struct JpegParts {
    int unit = 1;
    int components = 3;
    int width = 100;
    int height = 40;
    QByteArray beforeFrame;  // e.g. fill bytes
    bool frame = true;
};
QByteArray MakeJpeg(const std::function<void(JpegParts&)>& change = {});

// Copies the standard fonts' metrics into <appDir>/Fonts.
QString InstallFonts(const QString& appDir);
// A file beside the program, as the build puts them together.
QString ResourceFile(const QString& name);

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};
// 8-bit RGB or grey, non-interlaced PNG files (what pdftoppm writes).
bool ReadPng(const QString& path, Pixels& out);
// Renders page 1 at 72 dpi into <outBase>.png and reads it.
bool RenderPage(const QString& pdfPath, const QString& outBase, Pixels& out);
