/*
 * Gives the playback program interface its virtual destructor out of line.
 */
#include "Engine/AVEditor/QMAVPlaybackProgram.h"

QMAVPlaybackProgram::~QMAVPlaybackProgram() = default;
