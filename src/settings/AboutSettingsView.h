#pragma once

#include <QIcon>
#include <QWidget>

namespace framelark {

// The "About" page: the program's picture (its installed icon, else the
// viewfinder symbol), name, version and tagline.
class AboutSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit AboutSettingsView(QWidget *parent = nullptr);

    // "Version " and the program's version, "1.0" when it has none.
    static QString versionText();
    // The program's version, "1.0" when it has none.
    static QString applicationVersion();
    // The program's own icon as installed with it into the icon theme
    // ("framelark" in hicolor), or a null icon where the theme lacks it.
    static QIcon installedIcon();
    // What the program is, in one line, wherever it introduces itself.
    static QString tagline();
};

} // namespace framelark
