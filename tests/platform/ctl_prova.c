// SPDX-License-Identifier: GPL-3.0-or-later
/* A sound card for tests: an ALSA control plugin with one stereo integer
 * control (by default "Master Playback Volume"). Every write lands in the
 * file named by "file", as "left right\n", so a test can read back what the
 * mixer set. Configuration: file, nome, min, max, valore. */
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

// ext sits inside the struct and private_data points back to the struct, so every callback reaches
// its state through ext. Names longer than nome holds are cut by snprintf.
typedef struct {
    snd_ctl_ext_t ext;
    char file[4096];
    char nome[44]; /* the longest control name ALSA keeps */
    long min, max;
    long valori[2];
} prova_t;

// Each call rewrites the whole file with both channels. If the file cannot be opened, nothing is
// written and the control still works.
static void salva(const prova_t* c)
{
    FILE* f = fopen(c->file, "w");
    if (!f)
        return;
    fprintf(f, "%ld %ld\n", c->valori[0], c->valori[1]);
    fclose(f);
}

// The struct that contains ext is freed here, so ext must not be touched after this returns.
static void chiudi(snd_ctl_ext_t* ext)
{
    prova_t* c = ext->private_data;
    close(ext->poll_fd);
    free(c);
}

static int conta(snd_ctl_ext_t* ext)
{
    (void)ext;
    return 1;
}

// Only offset 0 exists, matching the single element that conta reports.
static int elenca(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id)
{
    prova_t* c = ext->private_data;
    if (offset != 0)
        return -EINVAL;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, c->nome);
    return 0;
}

// A match needs both the configured name and index 0, and gives key 0. Every other id is reported
// as not found.
static snd_ctl_ext_key_t trova(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id)
{
    prova_t* c = ext->private_data;
    if (strcmp(snd_ctl_elem_id_get_name(id), c->nome) == 0 && snd_ctl_elem_id_get_index(id) == 0)
        return 0;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

// The control has two integer values, left and right, and can be read and written.
static int attributi(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* tipo, unsigned int* accesso,
                     unsigned int* quanti)
{
    (void)ext;
    if (key != 0)
        return -EINVAL;
    *tipo = SND_CTL_ELEM_TYPE_INTEGER;
    *accesso = SND_CTL_EXT_ACCESS_READWRITE;
    *quanti = 2;
    return 0;
}

static int intervallo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* imin, long* imax,
                      long* passo)
{
    prova_t* c = ext->private_data;
    if (key != 0)
        return -EINVAL;
    *imin = c->min;
    *imax = c->max;
    *passo = 0;
    return 0;
}

static int leggi(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* valori)
{
    prova_t* c = ext->private_data;
    if (key != 0)
        return -EINVAL;
    valori[0] = c->valori[0];
    valori[1] = c->valori[1];
    return 0;
}

// Returns 1 when either channel differs and 0 otherwise. The file is still rewritten on every
// write, so the last write always shows in it.
static int scrivi(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* valori)
{
    prova_t* c = ext->private_data;
    if (key != 0)
        return -EINVAL;
    int cambiato = valori[0] != c->valori[0] || valori[1] != c->valori[1];
    c->valori[0] = valori[0];
    c->valori[1] = valori[1];
    salva(c);
    return cambiato;
}

static void iscrivi(snd_ctl_ext_t* ext, int si)
{
    (void)ext;
    (void)si;
}

// The card raises no events, so each read reports -EAGAIN.
static int evento(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned int* maschera)
{
    (void)ext;
    (void)id;
    (void)maschera;
    return -EAGAIN;
}

static const snd_ctl_ext_callback_t richiami = {
    .close = chiudi,
    .elem_count = conta,
    .elem_list = elenca,
    .find_elem = trova,
    .get_attribute = attributi,
    .get_integer_info = intervallo,
    .read_integer = leggi,
    .write_integer = scrivi,
    .subscribe_events = iscrivi,
    .read_event = evento,
};

// Parses the configuration, creates the control handle and writes the starting values. Every field
// other than comment, type and hint must be one of the five known fields, with a value of the
// right type. For example, min given as a string falls through to "Unknown field" and the open
// fails.
SND_CTL_PLUGIN_DEFINE_FUNC(tastiella_prova)
{
    snd_config_iterator_t i, successivo;
    const char* file = NULL;
    const char* nome = "Master Playback Volume";
    long min = 0, max = 100, valore = 0;
    (void)root;

    snd_config_for_each(i, successivo, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0)
            continue;
        if (strcmp(id, "file") == 0 && snd_config_get_string(n, &file) >= 0)
            continue;
        if (strcmp(id, "nome") == 0 && snd_config_get_string(n, &nome) >= 0)
            continue;
        if (strcmp(id, "min") == 0 && snd_config_get_integer(n, &min) >= 0)
            continue;
        if (strcmp(id, "max") == 0 && snd_config_get_integer(n, &max) >= 0)
            continue;
        if (strcmp(id, "valore") == 0 && snd_config_get_integer(n, &valore) >= 0)
            continue;
        SNDERR("Unknown field %s", id);
        return -EINVAL;
    }
    // file is the only required field, since without it nothing can be read back.
    if (!file) {
        SNDERR("No file defined");
        return -EINVAL;
    }

    // calloc zeroes the struct, so fields of ext not set below start at zero.
    prova_t* c = calloc(1, sizeof *c);
    if (!c)
        return -ENOMEM;
    // The strings are copied into the struct so it keeps no pointers into the configuration tree.
    snprintf(c->file, sizeof c->file, "%s", file);
    snprintf(c->nome, sizeof c->nome, "%s", nome);
    c->min = min;
    c->max = max;
    c->valori[0] = c->valori[1] = valore;

    c->ext.version = SND_CTL_EXT_VERSION;
    c->ext.card_idx = 0;
    snprintf(c->ext.id, sizeof c->ext.id, "Prova");
    snprintf(c->ext.driver, sizeof c->ext.driver, "Prova");
    snprintf(c->ext.name, sizeof c->ext.name, "Scheda di prova");
    snprintf(c->ext.longname, sizeof c->ext.longname, "Scheda di prova");
    snprintf(c->ext.mixername, sizeof c->ext.mixername, "Prova");
    /* Never readable: the card raises no events. */
    c->ext.poll_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    c->ext.callback = &richiami;
    c->ext.private_data = c;

    // On failure no handle is returned, so the eventfd and the struct are released here.
    int err = snd_ctl_ext_create(&c->ext, name, mode);
    if (err < 0) {
        close(c->ext.poll_fd);
        free(c);
        return err;
    }
    *handlep = c->ext.handle;
    // Writing at open lets a test read the starting value, valore for both channels, before any
    // write.
    salva(c);
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(tastiella_prova);
