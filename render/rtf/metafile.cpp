// Windows metafiles drawn through libwmf (its gd device, into memory).
#include "render/rtf/pictures.h"

#include <QtEndian>

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qm::rtf {

namespace {

// Ends the player and its metafile on every way out.
struct Player {
    wmfAPI *api = nullptr;
    bool open = false;
    ~Player()
    {
        if (open)
            wmf_mem_close(api);
        if (api)
            wmf_api_destroy(api);
    }
};

// The player's memory, counted: a metafile that asks for more than the
// budget gets none (the player then fails that metafile).
struct Budget {
    size_t used = 0;
    size_t limit = 0;
};
constexpr size_t kHeader = 16; // each block's size in front of it

void *budgetMalloc(void *context, size_t size)
{
    auto *b = static_cast<Budget *>(context);
    if (size > b->limit || b->used > b->limit - size)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    b->used += size;
    return block + kHeader;
}

void budgetFree(void *context, void *mem)
{
    if (!mem)
        return;
    auto *b = static_cast<Budget *>(context);
    unsigned char *block = static_cast<unsigned char *>(mem) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    b->used -= size;
    std::free(block);
}

void *budgetRealloc(void *context, void *mem, size_t size)
{
    if (!mem)
        return budgetMalloc(context, size);
    auto *b = static_cast<Budget *>(context);
    unsigned char *block = static_cast<unsigned char *>(mem) - kHeader;
    size_t old;
    std::memcpy(&old, block, sizeof old);
    if (size > old && (size - old > b->limit || b->used > b->limit - (size - old)))
        return nullptr;
    auto *grown = static_cast<unsigned char *>(std::realloc(block, size + kHeader));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    b->used = b->used - old + size;
    return grown + kHeader;
}

// The number of records, or -1 when the header's largest record does not lie
// within the data (the player sizes its record buffer by it).
qint64 recordCount(QByteArrayView wmf)
{
    qsizetype pos = 0;
    if (wmf.size() >= 22 && qFromLittleEndian<quint32>(wmf.data()) == 0x9AC6CDD7u)
        pos = 22;
    if (wmf.size() < pos + 18)
        return -1;
    const qint64 maxRecordWords = qFromLittleEndian<quint32>(wmf.data() + pos + 12);
    if (maxRecordWords * 2 > wmf.size())
        return -1;
    pos += qsizetype(qFromLittleEndian<quint16>(wmf.data() + pos + 2)) * 2;
    qint64 n = 0;
    while (pos + 6 <= wmf.size()) {
        const qint64 words = qFromLittleEndian<quint32>(wmf.data() + pos);
        if (words < 3)
            break;
        ++n;
        pos += qsizetype(std::min<qint64>(words * 2, wmf.size()));
    }
    return n;
}

// Every record may fill the whole picture: records x pixels stays within this
// (about a second of the player's work), and a metafile of more records than
// kMaxRecords is not played.
constexpr double kWorkLimit = 1e8;
constexpr qint64 kMaxRecords = 20000;

} // namespace

QImage playMetafile(QByteArrayView wmf, QSize size, qint64 maxPixels)
{
    if (wmf.size() < 18 || wmf.size() > (qsizetype(1) << 30))
        return {};
    const qint64 records = recordCount(wmf);
    if (records < 0 || records > kMaxRecords)
        return {};
    Budget budget;
    budget.limit = 64u << 20;
    Player p;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    options.context = &budget;
    options.malloc = budgetMalloc;
    options.realloc = budgetRealloc;
    options.free = budgetFree;
    const unsigned long flags =
        WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&p.api, flags, &options) != wmf_E_None || !p.api)
        return {};
    // The player reads the bytes in place and never writes them.
    QByteArray copy(wmf.data(), wmf.size());
    if (wmf_mem_open(p.api, reinterpret_cast<unsigned char *>(copy.data()), long(copy.size())) != wmf_E_None)
        return {};
    p.open = true;
    wmfD_Rect bbox;
    if (wmf_scan(p.api, 0, &bbox) != wmf_E_None)
        return {};
    if (!(bbox.BR.x > bbox.TL.x) || !(bbox.BR.y > bbox.TL.y))
        return {};
    // The size asked for, else the metafile's own at 96 dots an inch; within
    // the budget, the aspect kept.
    double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) {
        unsigned int dw = 0, dh = 0;
        if (wmf_display_size(p.api, &dw, &dh, 96, 96) != wmf_E_None)
            return {};
        w = dw;
        h = dh;
    }
    if (!(w >= 1) || !(h >= 1))
        return {};
    const double limit = 4096;
    double scale = std::min({1.0, limit / w, limit / h});
    const double pixels = std::min(double(maxPixels), kWorkLimit / double(std::max<qint64>(records, 1)));
    if (w * h * scale * scale > pixels)
        scale = std::sqrt(pixels / (w * h));
    const int iw = std::max(1, int(w * scale)), ih = std::max(1, int(h * scale));
    if (qint64(iw) * ih > maxPixels)
        return {};

    // The picture comes out as PNG through our sink: the gd image itself is
    // freed only by the player's own encoders.
    wmf_gd_t *gd = WMF_GD_GetData(p.api);
    if (!(gd->flags & WMF_GD_SUPPORTS_PNG))
        return {};
    QByteArray png;
    gd->type = wmf_gd_png;
    gd->width = unsigned(iw);
    gd->height = unsigned(ih);
    gd->bbox = bbox;
    gd->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    gd->sink.context = &png;
    gd->sink.function = [](void *context, char *buffer, int length) -> int {
        if (length > 0)
            static_cast<QByteArray *>(context)->append(buffer, length);
        return length;
    };
    if (wmf_play(p.api, 0, &bbox) != wmf_E_None || png.isEmpty())
        return {};
    QImage image = QImage::fromData(png, "PNG");
    if (image.size() != QSize(iw, ih))
        return {};
    return image;
}

} // namespace qm::rtf
