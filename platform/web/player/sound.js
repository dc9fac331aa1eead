// The page's sound: wave effects through Web Audio, MIDI music through a SoundFont
// synthesizer (spessasynth) with the General MIDI soundfont shipped with the page.
// Browsers hold sound back until the player clicks or presses a key; `onHeldBack`
// is told so, and `onLetOut` when the sound starts then.

// The soundfont, fetched once for every game of the page, in the background from the
// moment a game starts: the engine never waits for it.
let soundfont = null;
export function fetchSoundfont() {
  if (!soundfont) {
    soundfont = fetch('TimGM6mb.sf2').then((r) => {
      if (!r.ok) throw new Error('TimGM6mb.sf2: ' + r.status);
      return r.arrayBuffer();
    });
    soundfont.catch(() => { soundfont = null; });
  }
  return soundfont;
}

export class Sound {
  constructor(onHeldBack, onLetOut) {
    this.context = null;
    this.onHeldBack = onHeldBack;
    this.onLetOut = onLetOut;
    this.synth = null;       // a promise of {synth, sequencer, BasicMIDI}
    this.playing = false;    // the music plays (or waits for the first gesture to play)
    this.generation = 0;     // counts the starts and stops of the music
    this.started = -1;       // the start the sequencer plays now
    this.ready = null;       // the synthesizer, once loaded
    this.length = 0;         // of the music playing, in seconds, to its end of track
    this.startedAt = 0;      // the audio clock's time when it started
  }

  audio() {
    if (this.context) return this.context;
    this.context = new AudioContext();
    if (this.context.state !== 'running') {
      this.onHeldBack();
      this.context.addEventListener('statechange', () => {
        if (this.context.state === 'running') this.onLetOut();
      });
      const resume = () => {
        if (this.context.state !== 'closed') this.context.resume();
        this.forgetGesture();
      };
      this.forgetGesture = () => {
        removeEventListener('pointerdown', resume, true);
        removeEventListener('keydown', resume, true);
      };
      addEventListener('pointerdown', resume, true);
      addEventListener('keydown', resume, true);
    }
    return this.context;
  }

  // Ends all sound for good: the game is gone.
  close() {
    ++this.generation;
    this.playing = false;
    this.forgetGesture?.();
    if (this.context) this.context.close().catch(() => {});
  }

  playEffect(bytes) {
    const context = this.audio();
    context.decodeAudioData(bytes.slice().buffer).then((buffer) => {
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.start();
    }, () => {});  // a file that cannot be played is silence
  }

  midi() {
    if (!this.synth) {
      const context = this.audio();
      this.synth = (async () => {
        const lib = await import('spessasynth_lib');
        await context.audioWorklet.addModule(new URL('lib/spessasynth_lib/spessasynth_processor.min.js', document.baseURI));
        const synth = new lib.WorkletSynthesizer(context);
        synth.connect(context.destination);
        await synth.soundBankManager.addSoundBank((await fetchSoundfont()).slice(0), 'main');
        await synth.isReady;
        // As a MIDI sequencer does: a rest before the first note is played too.
        const sequencer = new lib.Sequencer(synth, { skipToFirstNoteOn: false, initialPlaybackRate: 1 });
        sequencer.loopCount = 0;
        const { BasicMIDI } = await import('spessasynth_core');
        this.ready = { synth, sequencer, BasicMIDI };
        return this.ready;
      })();
      this.synth.catch((e) => console.error('music: ' + e));
    }
    return this.synth;
  }

  // Starts the MIDI file from its beginning; false when it cannot be played.
  playMusic(bytes) {
    const generation = ++this.generation;
    this.playing = true;
    this.midi().then(({ sequencer, BasicMIDI }) => {
      if (generation !== this.generation || !this.playing) return;
      this.length = lengthToEndOfTrack(BasicMIDI.fromArrayBuffer(bytes.slice().buffer));
      sequencer.loadNewSongList([{ binary: bytes.slice().buffer }]);
      sequencer.play();
      this.startedAt = this.context.currentTime;
      this.started = generation;
    }).catch(() => { if (generation === this.generation) this.playing = false; });
    return true;
  }

  stopMusic() {
    ++this.generation;
    this.playing = false;
    if (this.synth) this.synth.then(({ sequencer, synth }) => {
      sequencer.pause();
      synth.stopAll(true);
    }, () => {});
  }

  // Whether the music has played to its end (or was stopped). The synthesizer's
  // sequencer is done at the last note; a MIDI file ends where its tracks end.
  musicStopped() {
    if (!this.playing) return true;
    if (this.started !== this.generation) return false;
    return this.ready.sequencer.isFinished && this.context.currentTime - this.startedAt >= this.length;
  }
}

// Seconds from the start of the song to the end of its longest track.
function lengthToEndOfTrack(song) {
  const ends = song.tracks.map((track) => (track.events.length ? track.events[track.events.length - 1].ticks : 0));
  return song.midiTicksToSeconds(Math.max(0, ...ends));
}
