#pragma once

// The raw host's run loop (Linux::IRunLoop): the descriptors and timers a plug-in registers,
// served on the thread that turns it, the host's UI thread. Linux only.
#include "HoteBrut.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/gui/iplugview.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <poll.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace brut
{
/** Takes every entry of a handler off one of the run loop's lists. */
template <typename Entree, typename Gestionnaire>
void oublier (std::vector<Entree>& liste, Gestionnaire* gestionnaire)
{
    const auto estLeSien = [gestionnaire] (const Entree& e) { return e.gestionnaire == gestionnaire; };
    liste.erase (std::remove_if (liste.begin(), liste.end(), estLeSien), liste.end());
}

//==============================================================================
/** The loop's side of a host object that offers Linux::IRunLoop; the object gives the COM
    side. Runs on the thread that calls `tournerJusqua`. */
class BoucleHote : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* gestionnaire, Linux::FileDescriptor fd) override
    {
        if (gestionnaire == nullptr)
            return kInvalidArgument;
        descripteurs.push_back ({ gestionnaire, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* gestionnaire) override
    {
        oublier (descripteurs, gestionnaire);
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* gestionnaire, Linux::TimerInterval ms) override
    {
        if (gestionnaire == nullptr || ms == 0)
            return kInvalidArgument;
        minuteries.push_back ({ gestionnaire, (double) ms, juce::Time::getMillisecondCounterHiRes() + (double) ms });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* gestionnaire) override
    {
        oublier (minuteries, gestionnaire);
        return kResultTrue;
    }

    /** Runs the loop for `ms` milliseconds, or until `fini` holds: the registered descriptors
        that are ready, then the timers that are due. */
    template <typename Condition>
    bool tournerJusqua (int ms, Condition fini)
    {
        const auto fin = juce::Time::getMillisecondCounterHiRes() + ms;
        while (! fini())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= fin)
                return false;

            std::vector<pollfd> attente;
            for (const auto& d : descripteurs)
                attente.push_back ({ d.fd, POLLIN, 0 });
            if (attente.empty())
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            else
                poll (attente.data(), (nfds_t) attente.size(), 5);

            for (const auto& a : attente)
                if ((a.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    // a callback may register the descriptors again: call only who still listens
                    for (const auto& d : std::vector<Descripteur> (descripteurs))
                        if (d.fd == a.fd && estInscrit (d))
                            d.gestionnaire->onFDIsSet (d.fd);

            const auto maintenant = juce::Time::getMillisecondCounterHiRes();
            for (auto& m : std::vector<Minuterie> (minuteries))
                if (m.echeance <= maintenant)
                {
                    for (auto& inscrite : minuteries)
                        if (inscrite.gestionnaire == m.gestionnaire)
                            inscrite.echeance = maintenant + inscrite.periode;
                    m.gestionnaire->onTimer();
                }
        }
        return true;
    }

    void tourner (int ms)
    {
        tournerJusqua (ms, [] { return false; });
    }

    struct Descripteur
    {
        Linux::IEventHandler* gestionnaire;
        int fd;
    };
    std::vector<Descripteur> descripteurs;

private:
    bool estInscrit (const Descripteur& d) const
    {
        return std::any_of (descripteurs.begin(), descripteurs.end(), [&d] (auto& i) {
            return i.gestionnaire == d.gestionnaire && i.fd == d.fd;
        });
    }

    struct Minuterie
    {
        Linux::ITimerHandler* gestionnaire;
        double periode, echeance;
    };
    std::vector<Minuterie> minuteries;
};
} // namespace brut
