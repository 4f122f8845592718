#pragma once
// What the fuzz targets of layout documents share: any bytes read as a
// document for a screen size chosen by the input (unscaled, the usual design
// size, twice as wide, 1.5 times), an unrecognised one as the oldest form.
#include "layout/document.h"

#include <QByteArrayView>
#include <QSize>

namespace qm::fuzz {

inline QSize Fuzz_ScreenOf(size_t size)
{
    static constexpr QSize kScreens[] = {QSize(), QSize(1024, 768), QSize(2048, 768), QSize(1536, 1152)};
    return kScreens[size % 4];
}

inline doc::ReadResult Fuzz_ReadDocument(QByteArrayView bytes, QSize screen, ScreenLayout &layout,
                                         DocScreenFields &fields)
{
    doc::ReadOptions opt;
    opt.screenSize = screen;
    opt.productTitle = QStringLiteral("QMPLAY");
    opt.acceptUnrecognised = [] { return true; };
    return doc::readDocument(bytes, opt, layout, fields);
}

} // namespace qm::fuzz
