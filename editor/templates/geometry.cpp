#include "editor/templates/geometry.h"

namespace qm::editor::templates {

struct TemplateTables {};

QString ModePage_ReadText(const QString &optionString)
{
    return optionString.mid(ModePage_OptionColumn - 1, ModePage_TextWidth)
        .leftJustified(ModePage_TextWidth, u' ', true);
}
void ModePage_WriteText(QString &, const QString &) {}
Settings parseSettings(const QString &S)
{
    Settings s;
    s.text = S;
    return s;
}
LoadResult loadTemplates(const QByteArray &)
{
    return {};
}
LoadResult loadTemplatesFile(const QString &)
{
    return {};
}
const LoadResult &shippedLoad()
{
    static const LoadResult none;
    return none;
}
int templateCount(int)
{
    return 0;
}
int templateCount(const TemplateTables &, int)
{
    return 0;
}
const DragRule *dragRule(const TemplateTables &, int, int, int)
{
    return nullptr;
}
ApplyResult apply(int, int, int, const Settings &)
{
    return {};
}
ApplyResult apply(const TemplateTables &, int, int, int, const Settings &)
{
    return {};
}
int pagePixel(int canvas, double)
{
    return canvas;
}
int dragMinimum(double)
{
    return 8;
}
DragResult drag(int, int, int, int X, int Y, const Settings &, const std::vector<WinRect> &rects, int, int,
                int)
{
    return {false, false, X, Y, rects};
}
DragResult drag(const TemplateTables &, int, int, int, int X, int Y, const Settings &,
                const std::vector<WinRect> &rects, int, int, int)
{
    return {false, false, X, Y, rects};
}
std::vector<PreviewLine> previewLines(int, int, int)
{
    return {};
}
std::vector<PreviewLine> previewLines(const TemplateTables &, int, int, int)
{
    return {};
}

} // namespace qm::editor::templates
