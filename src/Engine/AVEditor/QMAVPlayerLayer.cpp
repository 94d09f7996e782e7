/*
 * Gives the layer interface its virtual destructor out of line.
 */
#include "Engine/AVEditor/QMAVPlayerLayer.h"

QMAVPlayerLayer::~QMAVPlayerLayer() = default;
