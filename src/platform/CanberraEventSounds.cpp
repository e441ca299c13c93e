/*
 * Plays event sounds through libcanberra, opened at run time with dlopen so that the program runs
 * without it. load opens the library and creates one context on its first call only, then keeps
 * that outcome. play asks for each name in turn until one plays. The destructor destroys the
 * context before it closes the library.
 */
#include "platform/CanberraEventSounds.h"

#include "platform/PlatformLogging.h"

#include <QStringList>

#include <dlfcn.h>

namespace framelark {

CanberraEventSounds::CanberraEventSounds() = default;

CanberraEventSounds::~CanberraEventSounds()
{
    if (m_context && m_destroy)
        m_destroy(m_context);
    if (m_library)
        dlclose(m_library);
}

bool CanberraEventSounds::load()
{
    // Later calls give the first attempt's result without trying again.
    if (m_tried)
        return m_context != nullptr;
    m_tried = true;
    m_library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        qCDebug(lcPlatform) << "No event sounds on this desktop";
        return false;
    }
    auto create = reinterpret_cast<int (*)(void **)>(dlsym(m_library, "ca_context_create"));
    m_play = reinterpret_cast<int (*)(void *, unsigned, ...)>(dlsym(m_library, "ca_context_play"));
    m_destroy = reinterpret_cast<int (*)(void *)>(dlsym(m_library, "ca_context_destroy"));
    if (!create || !m_play || !m_destroy || create(&m_context) != 0) {
        qCWarning(lcPlatform) << "The sound library could not be started";
        // Cleared so that play and the destructor treat a failed create as having no context.
        m_context = nullptr;
        return false;
    }
    return true;
}

void CanberraEventSounds::play(const QStringList &names)
{
    if (names.isEmpty() || !load())
        return;
    for (const QString &name : names) {
        const QByteArray id = name.toUtf8();
        // A name the theme lacks is refused at once; the next one is tried.
        if (m_play(m_context, 0, "event.id", id.constData(), "media.role", "event", nullptr) == 0)
            return;
    }
}

} // namespace framelark
