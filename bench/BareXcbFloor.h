#pragma once

// The floor of the capture benches: a program on plain xcb that answers
// Ctrl+Super+4 with the least a frozen overlay needs. It copies the screen
// into shared memory with one MIT-SHM GetImage, dims it in place, and puts it
// into a window over the whole screen; Escape takes the window away. With
// `keepMemory` the shared segment is made once at the start and kept (the
// floor of a program that holds a screen's memory at rest); without it the
// segment is made at each key and let go when the overlay goes (the floor of
// one that holds nothing at rest). Its key is Ctrl+Super+4 unless it is given
// another (to run beside Framelark, which holds that one). Says "Global hot
// keys held:" on standard error once it answers its key, as Framelark does.

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace framelark::bench {

class BareXcbFloor
{
public:
    explicit BareXcbFloor(bool keepMemory, char key = '4')
        : m_keepMemory(keepMemory)
    {
        m_c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
        m_depth = screen->root_depth;
        m_visual = screen->root_visual;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_c);
        xcb_keycode_t *hotKey = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(key));
        xcb_keycode_t *escape = xcb_key_symbols_get_keycode(symbols, 0xff1b);
        m_hotKey = hotKey[0];
        m_escape = escape[0];
        std::free(hotKey);
        std::free(escape);
        xcb_key_symbols_free(symbols);
        const uint16_t held = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;
        for (const uint16_t locks : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), uint16_t(XCB_MOD_MASK_2), uint16_t(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
            xcb_grab_key(m_c, 1, m_root, held | locks, m_hotKey, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            xcb_grab_key(m_c, 1, m_root, locks, m_escape, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        }
        if (m_keepMemory)
            makeSegment();
        m_gc = xcb_generate_id(m_c);
        xcb_create_gc(m_c, m_gc, m_root, 0, nullptr);
        xcb_aux_sync();
        std::fprintf(stderr, "Global hot keys held: Ctrl+Super+%c\n", key);
    }

    // Answers keys until the connection breaks.
    int run()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
                if (press->detail == m_hotKey && !m_window)
                    showOverlay();
                else if (press->detail == m_escape && m_window)
                    closeOverlay();
            }
            std::free(event);
        }
        return 0;
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void makeSegment()
    {
        const size_t bytes = size_t(m_width) * m_height * 4;
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        m_pixels = static_cast<uint8_t *>(shmat(id, nullptr, 0));
        m_segment = xcb_generate_id(m_c);
        xcb_shm_attach(m_c, m_segment, uint32_t(id), 0);
        xcb_aux_sync();
        shmctl(id, IPC_RMID, nullptr);
    }

    void dropSegment()
    {
        xcb_shm_detach(m_c, m_segment);
        xcb_flush(m_c);
        shmdt(m_pixels);
        m_pixels = nullptr;
    }

    void showOverlay()
    {
        if (!m_keepMemory)
            makeSegment();
        std::free(xcb_shm_get_image_reply(m_c,
            xcb_shm_get_image(
                m_c, m_root, 0, 0, m_width, m_height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr));
        auto *pixel = reinterpret_cast<uint32_t *>(m_pixels);
        for (size_t i = 0, n = size_t(m_width) * m_height; i < n; ++i)
            pixel[i] = (pixel[i] >> 1) & 0x7f7f7f;
        m_window = xcb_generate_id(m_c);
        const uint32_t values[] = {1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, m_width, m_height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_c, m_window);
        xcb_shm_put_image(m_c, m_window, m_gc, m_width, m_height, 0, 0, m_width, m_height, 0, 0, m_depth,
            XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
        xcb_aux_sync();
    }

    void closeOverlay()
    {
        xcb_destroy_window(m_c, m_window);
        m_window = 0;
        if (!m_keepMemory)
            dropSegment();
        xcb_aux_sync();
    }

    const bool m_keepMemory;
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_visualid_t m_visual = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint8_t m_depth = 24;
    xcb_keycode_t m_hotKey = 0;
    xcb_keycode_t m_escape = 0;
    xcb_shm_seg_t m_segment = 0;
    uint8_t *m_pixels = nullptr;
    xcb_gcontext_t m_gc = 0;
    xcb_window_t m_window = 0;
};

} // namespace framelark::bench
