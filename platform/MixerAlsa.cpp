// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MixerAlsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tastiella {

namespace {
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kErrore = 1;
constexpr std::int32_t kSchedaAssente = 2;
constexpr std::int32_t kHandleErrato = 5;
constexpr std::int32_t kLineaAssente = 1024;
constexpr std::int32_t kControlloAssente = 1025;

// Copies at most capienza - 1 bytes and always writes the terminator, so a long name is cut short.
// For example, with capienza 16 and the 22-character "Master Playback Volume", 15 characters are
// kept. capienza must not be zero.
void copiaNome(char* dest, std::size_t capienza, const std::string& nome)
{
    const std::size_t n = std::min(capienza - 1, nome.size());
    std::memcpy(dest, nome.data(), n);
    dest[n] = '\0';
}
} // namespace

MixerAlsa::MixerAlsa(std::string scheda) : scheda_(std::move(scheda)) {}

MixerAlsa::~MixerAlsa()
{
    if (mixer_)
        snd_mixer_close(mixer_);
}

// The mixer is opened only once. Later calls skip the setup and hand back the same handle value.
std::int32_t MixerAlsa::ApriDispositivo(std::uintptr_t& handle)
{
    if (!mixer_) {
        snd_mixer_t* m = nullptr;
        // Every failure below returns before mixer_ is set, so mixer_ stays null and the next call
        // tries the whole setup again.
        if (snd_mixer_open(&m, 0) < 0)
            return kErrore;
        // Without a card the attach fails while register and load still
        // succeed on an empty mixer: the attach decides.
        if (snd_mixer_attach(m, scheda_.c_str()) < 0) {
            snd_mixer_close(m);
            return kSchedaAssente;
        }
        // The half-built mixer is closed here as well, so a failed open leaves nothing behind.
        if (snd_mixer_selem_register(m, nullptr, nullptr) < 0 || snd_mixer_load(m) < 0) {
            snd_mixer_close(m);
            return kErrore;
        }
        mixer_ = m;
    }
    // The handle is the mixer pointer itself. Every other method compares the handle against it
    // before doing anything.
    handle = reinterpret_cast<std::uintptr_t>(mixer_);
    return kOk;
}

// Ids start at 1. For example, with one line known, id 1 gives linee_[0], while id 0 and id 2 give
// null.
snd_mixer_elem_t* MixerAlsa::elemento(std::uint32_t id) const
{
    if (id == 0 || id > linee_.size())
        return nullptr;
    return linee_[id - 1];
}

std::int32_t MixerAlsa::LineaPerTipo(std::uintptr_t handle, std::uint32_t tipoComponente,
                                     std::uint32_t& idLinea)
{
    if (!mixer_ || handle != reinterpret_cast<std::uintptr_t>(mixer_))
        return kHandleErrato;
    if (tipoComponente != kLineaAltoparlanti)
        return kLineaAssente;
    snd_mixer_elem_t* scelto = nullptr;
    // Elements that are inactive or have no playback volume are skipped. "Master" with index 0
    // ends the scan at once; otherwise the first element that qualified is kept.
    for (auto* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_playback_volume(e))
            continue;
        if (std::strcmp(snd_mixer_selem_get_name(e), "Master") == 0 &&
            snd_mixer_selem_get_index(e) == 0) {
            scelto = e;
            break;
        }
        if (!scelto)
            scelto = e;
    }
    if (!scelto)
        return kLineaAssente;
    // An element already known keeps its id, and a new one is appended. Repeated calls therefore
    // return the same id without growing linee_, and the first element found gets id 1.
    auto it = std::find(linee_.begin(), linee_.end(), scelto);
    if (it == linee_.end())
        it = linee_.insert(linee_.end(), scelto);
    idLinea = static_cast<std::uint32_t>(it - linee_.begin() + 1);
    return kOk;
}

std::int32_t MixerAlsa::ControlloPerTipo(std::uintptr_t handle, std::uint32_t idLinea,
                                         std::uint32_t tipoControllo,
                                         DescrizioneControllo& controllo)
{
    if (!mixer_ || handle != reinterpret_cast<std::uintptr_t>(mixer_))
        return kHandleErrato;
    // The line id is also used as the control id. ImpostaDettagli resolves it through the same
    // elemento().
    auto* e = elemento(idLinea);
    if (!e)
        return kLineaAssente;
    if (tipoControllo != kControlloVolume)
        return kControlloAssente;
    long minimo = 0, massimo = 0;
    if (snd_mixer_selem_get_playback_volume_range(e, &minimo, &massimo) < 0)
        return kErrore;
    // The span is clamped to fit a 32-bit signed field. For example, an ALSA range of 10..100 is
    // reported as 0..90.
    const long ampiezza =
        std::clamp<long>(massimo - minimo, 0, std::numeric_limits<std::int32_t>::max());
    const std::string nome = snd_mixer_selem_get_name(e);
    // The whole struct is reset first, so any field not set below is zero.
    controllo = DescrizioneControllo{};
    controllo.cbStruct = sizeof(DescrizioneControllo);
    controllo.dwControlID = idLinea;
    controllo.dwControlType = tipoControllo;
    copiaNome(controllo.szShortName, sizeof controllo.szShortName, nome);
    // The long name is the element name plus " Playback Volume", and it is cut to fit like the
    // short name.
    copiaNome(controllo.szName, sizeof controllo.szName, nome + " Playback Volume");
    controllo.lMinimum = 0;
    controllo.lMaximum = static_cast<std::int32_t>(ampiezza);
    return kOk;
}

std::int32_t MixerAlsa::ImpostaDettagli(std::uintptr_t handle, std::uint32_t idControllo,
                                        std::uint32_t valore)
{
    if (!mixer_ || handle != reinterpret_cast<std::uintptr_t>(mixer_))
        return kHandleErrato;
    auto* e = elemento(idControllo);
    if (!e)
        return kControlloAssente;
    long minimo = 0, massimo = 0;
    if (snd_mixer_selem_get_playback_volume_range(e, &minimo, &massimo) < 0)
        return kErrore;
    // The value is taken as an offset from the bottom of the ALSA range. For example, with range
    // 10..100, valore 50 sets 60 and valore 500 sets 100.
    const long ampiezza = std::max<long>(0, massimo - minimo);
    const long v = std::min<long>(static_cast<long>(valore), ampiezza) + minimo;
    // The same level is written to every channel of the element.
    return snd_mixer_selem_set_playback_volume_all(e, v) < 0 ? kErrore : kOk;
}

} // namespace tastiella
