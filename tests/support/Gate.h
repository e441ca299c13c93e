#pragma once

#include <QObject>

namespace framelark::test {

// Opens when a test says so: work held on purpose waits for opened().
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { emit opened(); }

signals:
    void opened();
};

} // namespace framelark::test
