#pragma once

#include "codecs/frame_writer.h"

namespace engine {

// An animated GIF89a through giflib. Every frame is an image of its own
// size at the top-left corner of a logical screen as large as the largest
// frame, with its own local colour table (chosen as encodeGif chooses one)
// and a graphic control extension: the delay is the first value of the
// frame image's FrameDelay property (0x5100, hundredths of a second) when it
// has one, else 0; its transparent index when it has transparent pixels;
// disposal to the background, so a smaller frame never shows the one before
// around it. The first frame's image gives the NETSCAPE2.0 loop count from
// its LoopCount property (0x5101), else 0, looping forever. The file is
// written with all frames at finish(), when the screen's size is known.
// Frames take no encoder parameters but SaveFlag.
std::unique_ptr<FrameWriter> createGifFrameWriter();

} // namespace engine
