// SDL, SDL_mixer and ALSA, loaded at their first use (the first sound, or a window's
// gamepads) rather than with the program: a run that needs neither never loads them.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

namespace quorel {

// SDL's own (the gamepads need no more), then SDL_mixer's and ALSA's (the sound).
#define QUOREL_SDL_FUNCTIONS(X)                                                                    \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_RWFromConstMem)   \
  X(SDL_PeepEvents) X(SDL_FlushEvents) X(SDL_NumJoysticks) X(SDL_IsGameController)                 \
  X(SDL_GameControllerOpen) X(SDL_GameControllerClose) X(SDL_GameControllerUpdate)                 \
  X(SDL_GameControllerGetButton) X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButtonFromString) \
  X(SDL_GameControllerGetAxisFromString) X(SDL_JoystickGetDeviceInstanceID) X(SDL_JoystickUpdate)  \
  X(SDL_JoystickOpen) X(SDL_JoystickClose) X(SDL_JoystickInstanceID) X(SDL_JoystickAttachVirtualEx) \
  X(SDL_JoystickDetachVirtual) X(SDL_JoystickSetVirtualButton) X(SDL_JoystickSetVirtualAxis)
#define QUOREL_MIXER_FUNCTIONS(X)                                                                  \
  X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_Quit) X(Mix_AllocateChannels) X(Mix_SetSoundFonts)      \
  X(Mix_LoadMUS_RW) X(Mix_LoadMUSType_RW) X(Mix_FreeMusic) X(Mix_PlayMusic) X(Mix_HaltMusic)       \
  X(Mix_PlayingMusic) X(Mix_LoadWAV_RW) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel)     \
  X(Mix_Playing) X(snd_lib_error_set_handler)

struct SdlLibrary {
#define QUOREL_SDL_MEMBER(name) decltype(&::name) name;
  QUOREL_SDL_FUNCTIONS(QUOREL_SDL_MEMBER)
  QUOREL_MIXER_FUNCTIONS(QUOREL_SDL_MEMBER)
#undef QUOREL_SDL_MEMBER
};

// The functions, their libraries loaded at the first call: LoadSdl SDL's own,
// LoadMixer those and the sound's too. Null when a library or a function is
// missing (then it says why on standard error, once).
const SdlLibrary* LoadSdl();
const SdlLibrary* LoadMixer();
// Only after LoadSdl or LoadMixer has returned the functions that are called.
const SdlLibrary& Sdl();

}  // namespace quorel
