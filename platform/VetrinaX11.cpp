// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VetrinaX11.h"

#include <QGuiApplication>
#include <QPaintEvent>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <memory>

namespace tastiella {

VetrinaX11::VetrinaX11(QWidget* genitore) : QWidget(genitore)
{
    // Its own X window, painted by the program alone: never through the
    // toolkit's backing store, never cleared by the server before a paint.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

VetrinaX11* VetrinaX11::crea(QWidget* genitore, const QRect& quadro)
{
    // Whoever turns off the toolkit's shared memory turns off this too.
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || quadro.isEmpty())
        return nullptr;
    xcb_connection_t* c = x11->connection();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return nullptr;
    // The picture's bytes are laid out as the server reads them.
    if (xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return nullptr;
    std::unique_ptr<VetrinaX11> v(new VetrinaX11(genitore));
    v->setGeometry(quadro);
    v->origine_ = quadro.topLeft();
    v->immagine_ = QImage(quadro.size(), QImage::Format_RGB32);
    if (!v->prepara(c))
        return nullptr;
    return v.release();
}

bool VetrinaX11::prepara(xcb_connection_t* c)
{
    const QSize dimensione = size();
    const auto window = static_cast<xcb_window_t>(winId());
    if (!window)
        return false;
    // One answer at start: the window's depth (24 bits: 32-bit pixels, as
    // RGB32 lays them out).
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometria(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!geometria || geometria->depth != 24)
        return false;
    profondita_ = geometria->depth;

    const std::size_t byte = static_cast<std::size_t>(dimensione.width()) * 4 *
                             static_cast<std::size_t>(dimensione.height());
    const int id = shmget(IPC_PRIVATE, byte, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* memoria = shmat(id, nullptr, 0);
    if (memoria == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    segmento_ = xcb_generate_id(c);
    // A server that cannot reach the segment (another machine) says so here.
    xcb_generic_error_t* errore = xcb_request_check(c, xcb_shm_attach_checked(c, segmento_, id, 1));
    // Gone from the system once both ends have let go of it.
    shmctl(id, IPC_RMID, nullptr);
    if (errore) {
        std::free(errore);
        shmdt(memoria);
        segmento_ = 0;
        return false;
    }
    c_ = c;
    memoria_ = memoria;
    immagine_ = QImage(static_cast<uchar*>(memoria), dimensione.width(), dimensione.height(),
                       dimensione.width() * 4, QImage::Format_RGB32);
    gc_ = xcb_generate_id(c);
    const std::uint32_t senzaEventi = 0;
    xcb_create_gc(c, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &senzaEventi);
    return true;
}

VetrinaX11::~VetrinaX11()
{
    if (!c_)
        return;
    xcb_free_gc(c_, gc_);
    // The server keeps its own mapping until it lets go of the segment.
    xcb_shm_detach(c_, segmento_);
    xcb_flush(c_);
    immagine_ = QImage();
    shmdt(memoria_);
}

void VetrinaX11::mostra(const QRegion& regione)
{
    if (!c_)
        return;
    const auto window = static_cast<xcb_window_t>(winId());
    const QRect tutto = immagine_.rect();
    // From the parent's coordinates to the picture's and to the window's.
    const QPoint inQuadro = -origine_, inFinestra = -pos();
    for (const QRect& pezzo : regione) {
        const QRect r = (pezzo & geometry()).translated(inQuadro) & tutto;
        if (r.isEmpty())
            continue;
        const QPoint a = r.topLeft() - inQuadro + inFinestra;
        xcb_shm_put_image(c_, window, gc_, static_cast<std::uint16_t>(tutto.width()),
                          static_cast<std::uint16_t>(tutto.height()),
                          static_cast<std::uint16_t>(r.x()), static_cast<std::uint16_t>(r.y()),
                          static_cast<std::uint16_t>(r.width()),
                          static_cast<std::uint16_t>(r.height()), static_cast<std::int16_t>(a.x()),
                          static_cast<std::int16_t>(a.y()), profondita_, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          0, segmento_, 0);
    }
    xcb_flush(c_);
}

void VetrinaX11::paintEvent(QPaintEvent* e)
{
    // The picture is already in the segment: an exposed part is copied again.
    mostra(e->region().translated(pos()));
}

} // namespace tastiella
