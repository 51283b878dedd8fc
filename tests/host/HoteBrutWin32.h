#pragma once

// The raw host's Win32 side: parent windows of its own class, pictures of what a window shows,
// clicks posted as the system delivers them, and the frame, whose run loop is the thread's
// message pump. Windows only.
#include "HoteBrut.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/gui/iplugview.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <windows.h>

#include <atomic>
#include <map>
#include <vector>

namespace brut
{
//==============================================================================
/** The host's windows: top-level parents that paint nothing of their own (the default
    procedure, no background brush, children clipped), their children, and what a window
    shows, read from its device context without asking it to paint. One for the whole run
    (see `win32`). Runs on the test's thread. */
class Win32
{
public:
    Win32()
    {
        WNDCLASSEXW c {};
        c.cbSize = sizeof (c);
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = GetModuleHandleW (nullptr);
        c.lpszClassName = L"SirvaneHoteBrut";
        classe = RegisterClassExW (&c);
    }

    ~Win32()
    {
        if (classe != 0)
            UnregisterClassW (MAKEINTATOM (classe), GetModuleHandleW (nullptr));
    }

    bool pret() const { return classe != 0; }

    /** A shown top-level window, the parent a host gives the view. */
    HWND creerFenetre (int x, int y, int largeur, int hauteur)
    {
        return CreateWindowExW (0, MAKEINTATOM (classe), L"Sirvane", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                x, y, largeur, hauteur, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
    }

    void detruire (HWND w) { DestroyWindow (w); }

    std::vector<HWND> enfants (HWND w)
    {
        std::vector<HWND> resultat;
        for (auto e = GetWindow (w, GW_CHILD); e != nullptr; e = GetWindow (e, GW_HWNDNEXT))
            resultat.push_back (e);
        return resultat;
    }

    /** What an area of a window's client area shows (of the screen for no window); null
        when it cannot be read. */
    juce::Image photographier (HWND w, juce::Rectangle<int> zone)
    {
        juce::Image photo;
        auto* source = GetDC (w);
        if (source == nullptr)
            return photo;
        auto* memoire = CreateCompatibleDC (source);
        BITMAPINFO format {};
        format.bmiHeader.biSize = sizeof (format.bmiHeader);
        format.bmiHeader.biWidth = zone.getWidth();
        format.bmiHeader.biHeight = -zone.getHeight();   // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        if (auto* bitmap = CreateDIBSection (source, &format, DIB_RGB_COLORS, &pixels, nullptr, 0))
        {
            auto* ancien = SelectObject (memoire, bitmap);
            if (BitBlt (memoire, 0, 0, zone.getWidth(), zone.getHeight(), source, zone.getX(), zone.getY(), SRCCOPY))
            {
                photo = juce::Image (juce::Image::RGB, zone.getWidth(), zone.getHeight(), false);
                const auto* p = static_cast<const juce::uint32*> (pixels);
                for (int y = 0; y < zone.getHeight(); ++y)
                    for (int x = 0; x < zone.getWidth(); ++x)
                        photo.setPixelAt (x, y, juce::Colour (p[y * zone.getWidth() + x] | 0xff000000u));
            }
            SelectObject (memoire, ancien);
            DeleteObject (bitmap);
        }
        DeleteDC (memoire);
        ReleaseDC (w, source);
        return photo;
    }

    /** A left click at a point of a window, posted to its queue as the system posts one. */
    void cliquer (HWND w, int x, int y)
    {
        const auto point = MAKELPARAM (x, y);
        PostMessageW (w, WM_MOUSEMOVE, 0, point);
        PostMessageW (w, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW (w, WM_LBUTTONUP, 0, point);
    }

private:
    ATOM classe = 0;
};

inline Win32& win32()
{
    static Win32 fenetres;
    return fenetres;
}

//==============================================================================
/** The host's frame. It lives on the test's stack, so its count only tells whether the
    plug-in gave back every reference it took. Runs on the test's thread, the host's UI
    thread, whose message pump is the run loop. */
class CadreHote : public IPlugFrame
{
public:
    tresult PLUGIN_API queryInterface (const TUID demande, void** obj) override
    {
        if (memeIid (demande, FUnknown_iid) || memeIid (demande, IPlugFrame_iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    tresult PLUGIN_API resizeView (IPlugView* vue, ViewRect* taille) override
    {
        if (vue == nullptr || taille == nullptr)
            return kInvalidArgument;
        tailles[vue] = *taille;
        return vue->onSize (taille);
    }

    /** Pumps the thread's messages for `ms` milliseconds, or until `fini` holds. */
    template <typename Condition>
    bool tournerJusqua (int ms, Condition fini)
    {
        const auto fin = juce::Time::getMillisecondCounterHiRes() + ms;
        while (! fini())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= fin)
                return false;
            MSG m;
            if (PeekMessageW (&m, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&m);
                DispatchMessageW (&m);
            }
            else
            {
                MsgWaitForMultipleObjects (0, nullptr, FALSE, 5, QS_ALLINPUT);
            }
        }
        return true;
    }

    void tourner (int ms)
    {
        tournerJusqua (ms, [] { return false; });
    }

    std::atomic<int> references { 1 };   // the host's own
    std::map<IPlugView*, ViewRect> tailles;
};
} // namespace brut
