// The page's recorder over a scripted microphone: one recording at a time, stop hands back the
// audio in Base64 with its type, cancel discards it, and both release the microphone.
import assert from 'node:assert/strict';
import { afterEach, describe, it } from 'node:test';

import { cancelRecording, startRecording, stopRecording } from '../../app/chat/recorder.js';

function fakeMicrophone() {
  const tracks = [{ stopped: false, stop() { this.stopped = true; } }];
  class FakeMediaRecorder extends EventTarget {
    static isTypeSupported = (type) => type === 'audio/mp4';
    constructor(stream, options) {
      super();
      this.mimeType = options?.mimeType ?? '';
      this.state = 'inactive';
    }
    start() {
      this.state = 'recording';
    }
    stop() {
      this.state = 'inactive';
      const data = new Event('dataavailable');
      data.data = new Blob([new Uint8Array([1, 2, 3])], { type: this.mimeType });
      this.dispatchEvent(data);
      this.dispatchEvent(new Event('stop'));
    }
  }
  return {
    tracks,
    global: {
      navigator: { mediaDevices: { getUserMedia: async () => ({ getTracks: () => tracks }) } },
      MediaRecorder: FakeMediaRecorder,
    },
  };
}

describe('the page recorder', () => {
  afterEach(() => cancelRecording());

  it('hands back the recording with its type and frees the microphone', async () => {
    const microphone = fakeMicrophone();
    await startRecording(null, microphone.global);
    await assert.rejects(startRecording(null, microphone.global), /already running/);
    const result = await stopRecording();
    assert.deepEqual(result, { base64Data: Buffer.from([1, 2, 3]).toString('base64'), mimeType: 'audio/mp4', size: 3 });
    assert.equal(microphone.tracks[0].stopped, true);
    assert.equal(await stopRecording(), null, 'nothing left to stop');
  });

  it('discards a cancelled recording and can record again', async () => {
    const microphone = fakeMicrophone();
    await startRecording(null, microphone.global);
    cancelRecording();
    assert.equal(microphone.tracks[0].stopped, true);
    assert.equal(await stopRecording(), null);
    await startRecording(null, fakeMicrophone().global);
    assert.equal((await stopRecording()).size, 3);
  });
});
