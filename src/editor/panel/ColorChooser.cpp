#include "editor/panel/ColorChooser.h"

#include <QColorDialog>
#include <QWidget>

namespace framelark {

ColorChooser::ColorChooser(QWidget *owner, const QString &title, bool showAlpha)
    : QObject(owner)
    , m_owner(owner)
    , m_title(title)
    , m_showAlpha(showAlpha)
{
}

void ColorChooser::open(const Color &initial)
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto *dialog = new QColorDialog(initial.toQColor(), m_owner);
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_title);
    dialog->setOption(QColorDialog::ShowAlphaChannel, m_showAlpha);
    connect(dialog, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
        if (color.isValid())
            emit colorEdited(Color::fromQColor(color));
    });
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // The session ends here: whatever the closing dialog still reports
        // is not the user's choice, and a new one opens afresh.
        disconnect(dialog, nullptr, this, nullptr);
        m_dialog = nullptr;
        emit finished(result == QDialog::Accepted);
    });
    emit started();
    dialog->open();
}

} // namespace framelark
