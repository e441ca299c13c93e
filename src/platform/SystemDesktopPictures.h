#pragma once

#include "platform/DesktopPictures.h"

#include <QStringList>

namespace framelark {

// The desktop picture as the running desktop keeps it in its own settings:
// GNOME, Cinnamon and MATE through gsettings, XFCE through xfconf-query (per
// monitor), KDE Plasma from its desktop configuration file. The desktop is
// told by XDG_CURRENT_DESKTOP. A picture is given only when its file exists.
// Tools are run with fixed arguments and a short time limit, on any thread
// once prepare() has run on the main thread.
class SystemDesktopPictures : public DesktopPictures
{
public:
    explicit SystemDesktopPictures(int toolTimeoutMs = 1500);

    std::optional<QString> pictureForScreen(const QString &screenName) override;
    // Notes the screens' names in Plasma's numbering.
    void prepare() override;

    // A GVariant text string as gsettings prints it ('...' or "..."), or none
    // when the text is not one.
    static std::optional<QString> parseGVariantString(const QString &text);
    // A setting's picture location (a file URI or an absolute path) as a
    // local path, or none for anything else.
    static std::optional<QString> localPath(const QString &location);

private:
    enum class Desktop { Unknown, Gnome, Cinnamon, Mate, Xfce, Kde };
    static Desktop currentDesktop();
    static std::optional<QString> localPathOf(const std::optional<QString> &location);

    std::optional<QString> gnomePicture();
    std::optional<QString> gsettingsString(const QString &schema, const QString &key);
    std::optional<QString> xfcePicture(const QString &screenName);
    std::optional<QString> kdePicture(const QString &screenName);
    // The standard output of a tool that ran to a clean end, or none.
    std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments);

    int m_toolTimeoutMs;
    // The screens' names, Plasma's screen 0 (the primary one) first.
    QStringList m_plasmaScreens;
};

} // namespace framelark
