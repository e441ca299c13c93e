#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace framelark {

// The five capture hot keys as every place that lists them names them, and
// which of them the program could not take (another program holds it).
class CaptureShortcuts : public QObject
{
    Q_OBJECT
public:
    struct Shortcut {
        quint32 id = 0; // the digit of its key
        QString title;
    };

    // Ctrl+Super+4 to 8, in that order.
    static QList<Shortcut> all();
    // "Ctrl+Super+5"
    static QString keysText(quint32 id);
    // What a list of keys says of one the program does not hold.
    static QString unavailableText();

    bool isAvailable(quint32 id) const { return !m_unavailable.contains(id); }
    void setUnavailable(const QSet<quint32> &ids);

signals:
    void availabilityChanged();

private:
    QSet<quint32> m_unavailable;
};

} // namespace framelark
