// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EffettoSdl.h"

namespace tastiella {

bool EffettoSdl::carica(const std::filesystem::path& percorso)
{
    // The channel is taken on the first load and kept across later loads until liberaCanale.
    if (canale_ < 0)
        canale_ = u_.assegnaCanale(&d_);
    if (canale_ < 0)
        return false;
    // A file that fails to load keeps the channel and returns false.
    chunk_ = gSdl.LoadWAV(percorso.string().c_str());
    return chunk_ != nullptr;
}

void EffettoSdl::scarica()
{
    // With nothing loaded there is nothing to halt or free.
    if (chunk_) {
        gSdl.Mix_HaltChannel(canale_);
        gSdl.Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }
}

bool EffettoSdl::avvia(std::uint64_t& gettone)
{
    // Halt first, so the notice of an earlier sound carries its own token.
    gSdl.Mix_HaltChannel(canale_);
    gettone = u_.nuovoGettone();
    // The token is stored under the channel's index, so a later end notice can be matched to the
    // play it belongs to.
    u_.gettoniCanale[static_cast<std::size_t>(canale_)] = gettone;
    return gSdl.PlayChannel(canale_, chunk_) >= 0;
}

bool EffettoSdl::riprendi()
{
    // A channel that is no longer playing means the sound ran out while paused; false makes the
    // caller start over.
    if (!gSdl.Mix_Playing(canale_))
        return false;
    gSdl.Mix_Resume(canale_);
    return true;
}

void EffettoSdl::sospendi()
{
    gSdl.Mix_Pause(canale_);
}

void EffettoSdl::interrompi()
{
    gSdl.Mix_HaltChannel(canale_);
}

void EffettoSdl::liberaCanale()
{
    // A device that never got a channel has none to return.
    if (canale_ >= 0)
        u_.liberaCanale(canale_);
}

} // namespace tastiella
