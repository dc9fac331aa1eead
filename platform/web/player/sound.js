// The page's sound: wave effects through Web Audio, MIDI music through a SoundFont
// synthesizer (spessasynth) with the General MIDI soundfont shipped with the page.
// Browsers hold sound back until the player clicks or presses a key; `onHeldBack`
// is told so, and the sound starts then.

export class Sound {
  constructor(onHeldBack) {
    this.context = null;
    this.onHeldBack = onHeldBack;
    this.synth = null;       // a promise of {synth, sequencer}
    this.playing = false;    // the music plays (or waits for the first gesture to play)
    this.generation = 0;     // counts the starts and stops of the music
    this.started = -1;       // the start the sequencer plays now
    this.ready = null;       // the synthesizer, once loaded
  }

  audio() {
    if (this.context) return this.context;
    this.context = new AudioContext();
    if (this.context.state !== 'running') {
      this.onHeldBack();
      const resume = () => {
        this.context.resume();
        removeEventListener('pointerdown', resume, true);
        removeEventListener('keydown', resume, true);
      };
      addEventListener('pointerdown', resume, true);
      addEventListener('keydown', resume, true);
    }
    return this.context;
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
        const bank = await (await fetch('TimGM6mb.sf2')).arrayBuffer();
        await synth.soundBankManager.addSoundBank(bank, 'main');
        await synth.isReady;
        const sequencer = new lib.Sequencer(synth);
        sequencer.loopCount = 0;
        this.ready = { synth, sequencer };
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
    this.midi().then(({ sequencer }) => {
      if (generation !== this.generation || !this.playing) return;
      sequencer.loadNewSongList([{ binary: bytes.slice().buffer }]);
      sequencer.play();
      this.started = generation;
    }, () => { if (generation === this.generation) this.playing = false; });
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

  // Whether the music has played to its end (or was stopped).
  musicStopped() {
    if (!this.playing) return true;
    return this.started === this.generation && this.ready.sequencer.isFinished;
  }
}
