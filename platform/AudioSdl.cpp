// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AudioSdl.h"

#include "platform/DispositivoSdl.h"
#include "platform/UscitaSdl.h"

namespace tastiella {

// The output is shared: each device made later holds it too, so a device can outlive this object
// and then falls silent.
AudioSdl::AudioSdl(std::function<void(std::function<void()>)> postaAlThreadInterfaccia,
                   std::vector<std::filesystem::path> cartelleDati)
    : uscita_(std::make_shared<UscitaSdl>())
{
    uscita_->posta = std::move(postaAlThreadInterfaccia);
    uscita_->cartelle = std::move(cartelleDati);
}

AudioSdl::~AudioSdl()
{
    // Closes the shared output here rather than waiting for the last device to let go of it.
    uscita_->chiudi();
}

std::unique_ptr<DispositivoMci> AudioSdl::creaDispositivo(const std::string& nomeFile)
{
    return std::make_unique<DispositivoSdl>(uscita_, nomeFile);
}

bool AudioSdl::attivo() const
{
    return uscita_->apri();
}

std::string AudioSdl::driver() const
{
    // The driver name is read only after apri() reports an output that opened.
    return uscita_->apri() ? uscita_->driver : std::string{};
}

void AudioSdl::preparaInSottofondo()
{
    std::vector<std::string> brani;
    // Only devices that report a tune contribute a path for the background loading.
    for (const auto& [id, d] : uscita_->dispositivi)
        if (auto b = d->brano())
            brani.push_back(b->string());
    uscita_->preparaInSottofondo(std::move(brani));
}

} // namespace tastiella
