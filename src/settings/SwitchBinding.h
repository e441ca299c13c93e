#pragma once

#include <QCheckBox>
#include <QSignalBlocker>

namespace framelark {

// Binds a check box to a Boolean of a state holder: the box shows the value
// now and after every change the holder signals, and the user's toggles
// write it back at once.
template<typename Holder, typename Changed>
void bindSwitch(QCheckBox *box, Holder *holder, bool (Holder::*get)() const, void (Holder::*set)(bool), Changed changed)
{
    const auto show = [box, holder, get] {
        const QSignalBlocker blocker(box);
        box->setChecked((holder->*get)());
    };
    show();
    QObject::connect(box, &QCheckBox::toggled, holder, [holder, set](bool on) { (holder->*set)(on); });
    QObject::connect(holder, changed, box, show);
}

} // namespace framelark
