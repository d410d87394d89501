/*
 * Cuts a firmware image's hex text into 256-byte chunks for the bootloader and converts each chunk
 * into the unit's byte table. Before that it refuses images that are too large, empty or not a
 * whole number of 4-byte words. The counts and tables it fills in FirmwareUpgradeUnit are read
 * later through chunkSize and the chunk tables.
 */
#include "protocol/firmware_chunks.h"

#include "protocol/editor_error.h"
#include "protocol/hex_codec.h"

namespace protocol {

void SplitFirmwareIntoChunks(FirmwareUpgradeUnit &unit, const std::function<void(const QString &)> &log)
{
    static_assert(kMaxImageBytes <= std::uint32_t(kMaxChunks * kChunkBytes), "the chunk tables hold any image");
    if (unit.FirmwareSize > kMaxImageBytes) {
        throw EditorError(QStringLiteral("The firmware image %1 has %2 bytes, more than the %3 bytes before the "
                                         "pedal's hardware-revision record. Nothing was sent to the pedal.")
                              .arg(unit.FirmwareName)
                              .arg(unit.FirmwareSize)
                              .arg(kMaxImageBytes));
    }
    // An empty image would leave the flash erased and the run report success.
    if (unit.FirmwareSize == 0) {
        throw EditorError(QStringLiteral("The firmware image %1 is empty. Nothing was sent to the pedal.")
                              .arg(unit.FirmwareName));
    }
    // The bootloader writes whole words: it would refuse the last chunk.
    if (unit.FirmwareSize % kWriteAlignment != 0) {
        throw EditorError(QStringLiteral("The firmware image %1 has %2 bytes, not a multiple of %3: the bootloader "
                                         "writes whole %3-byte words. Nothing was sent to the pedal.")
                              .arg(unit.FirmwareName)
                              .arg(unit.FirmwareSize)
                              .arg(kWriteAlignment));
    }
    // Example: a 1000-byte image gives 3 whole chunks and 232 bytes over. Both are logged before
    // ChunkCount is raised to 4 for the partial chunk.
    unit.ChunkCount = std::uint16_t(unit.FirmwareSize / kChunkBytes);
    unit.LastChunkBytes = std::uint16_t(unit.FirmwareSize % kChunkBytes);
    log(QStringLiteral("num of chunks: ") + QString::number(unit.ChunkCount));
    log(QStringLiteral("num of byte last chunk: ") + QString::number(unit.LastChunkBytes));
    if (unit.LastChunkBytes != 0)
        ++unit.ChunkCount;

    const int hexPerChunk = 2 * kChunkBytes;
    for (int i = 0; i < unit.ChunkCount; ++i) {
        const bool last = i == unit.ChunkCount - 1;
        // The last chunk takes the rest of the hex text with no length limit, so any text past
        // FirmwareSize lands in its ChunkHex.
        unit.ChunkHex[size_t(i)] = last ? unit.FirmwareHex.mid(hexPerChunk * i)
                                        : unit.FirmwareHex.mid(hexPerChunk * i, hexPerChunk);
        int bytes = kChunkBytes;
        if (last) {
            // For the 1000-byte image this is 1000 - 256 * 3 = 232. When the size is an exact
            // multiple of 256 it is a full 256.
            bytes = int(unit.FirmwareSize) - kChunkBytes * (unit.ChunkCount - 1);
            log(QStringLiteral("num of bytes last chunk: ") + QString::number(bytes));
        }
        // toBytes stops at the first pair that is not hex, and the rest of that ChunkData row
        // keeps what it held.
        hex::toBytes(unit.ChunkHex[size_t(i)], unit.ChunkData[size_t(i)].data(), bytes);
    }
}

int chunkSize(const FirmwareUpgradeUnit &unit, int i)
{
    // The size is measured from the hex text, so the last chunk's size follows the text mid took
    // rather than FirmwareSize.
    return int(unit.ChunkHex[size_t(i)].size() / 2);
}

}  // namespace protocol
