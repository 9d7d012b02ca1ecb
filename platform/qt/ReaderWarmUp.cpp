#include "platform/qt/ReaderWarmUp.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace show {

ReaderWarmUp::ReaderWarmUp()
    : thread_([] {
        // A format no plugin claims makes the reader try every one of them.
        QByteArray nothing(4, '\0');
        QBuffer buffer(&nothing);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "show-warm-up");
        reader.setDecideFormatFromContent(false);
        (void)reader.canRead();
      }) {}

ReaderWarmUp::~ReaderWarmUp() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace show
