#pragma once

#include <QWidget>

namespace framelark {

// The "About" page: the program's picture, name, version and tagline.
class AboutSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit AboutSettingsView(QWidget *parent = nullptr);

    // "Version " and the program's version, "1.0" when it has none.
    static QString versionText();
    // The program's version, "1.0" when it has none.
    static QString applicationVersion();
};

} // namespace framelark
