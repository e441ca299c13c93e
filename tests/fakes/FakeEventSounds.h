/*
 * Records, for each play call, only the first name it was given, for tests to check.
 */
#pragma once

#include "platform/EventSounds.h"

#include <QStringList>

namespace framelark {

class FakeEventSounds : public EventSounds
{
public:
    void play(const QStringList &names) override { played.append(names.value(0)); }

    QStringList played;
};

} // namespace framelark
