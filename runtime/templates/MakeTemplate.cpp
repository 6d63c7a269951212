// maketemplate OUT.vmd DESIGN.js: writes the template of map applications that the build
// installs in the program's "scripts" folder. Its script data is the design-time script: a
// "Main" whose body is DESIGN.js (with @RUNTIME_CLASS@ replaced by the run-time's class id),
// and the "Main_menu" whose "Icon" item gives the template window its caption and icon.
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapScriptData.h"
#include "platform/runlink/RunLink.h"
#include "platform/text/Cp1251.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A 16x16 glyph: a blue sea, a green island and a red mark on it.
QImage mapGlyph()
{
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(QColor(70, 130, 210));
    QPainter painter(&glyph);
    painter.setPen(QColor(20, 90, 30));
    painter.setBrush(QColor(90, 170, 70));
    painter.drawEllipse(2, 3, 11, 9);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawRect(7, 5, 3, 3);
    return glyph;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: maketemplate OUT.vmd DESIGN.js\n");
        return 2;
    }
    QFile design(QString::fromLocal8Bit(argv[2]));
    if (!design.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "maketemplate: cannot read %s\n", argv[2]);
        return 1;
    }
    QString body = QString::fromUtf8(design.readAll()).trimmed();
    body.replace(QLatin1String("@RUNTIME_CLASS@"), QString::fromStdString(GuidToString(CLSID_KivRuntime)));
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));

    auto *document = new TMapDocument();
    document->values()->SetValue(TMapDocument::DocType, "QUILLPAD");
    TMapScriptData *data = document->scriptData();
    TMapFunctions *functions = data->Functions();
    functions->setLanguage(TMapFunctions::JScript);
    functions->get_Items(functions->Add("Main"))->Body = cp1251::fromQString(body);

    TMapMenus *menus = data->Menus();
    TMapMenu *menu = menus->get_Menu(menus->Add());
    menu->set_Name("Main_menu");
    TMapMenuItem *icon = menu->get_Items(menu->Add(cp1251::fromUtf8("Приложение XUM")));
    icon->Name = "Icon";
    QTemporaryDir scratch;
    const QString glyphFile = scratch.filePath(QStringLiteral("icon.bmp"));
    if (!scratch.isValid() || !mapGlyph().save(glyphFile, "BMP")) {
        std::fprintf(stderr, "maketemplate: cannot make the icon\n");
        document->Release();
        return 1;
    }
    icon->LoadGlyph(glyphFile);

    const int saved = document->SaveToFile(QString::fromLocal8Bit(argv[1]));
    const bool hasGlyph = icon->get_Glyph() != nullptr;
    document->Release();
    if (saved != TMapDocument::SaveOk || !hasGlyph) {
        std::fprintf(stderr, "maketemplate: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
