// Debian's firefox-esr, headless, driven through its own Marionette port:
// Debian ships no geckodriver, and the protocol is small enough to speak
// directly. Each message is the byte length of its JSON, a colon, and the
// JSON; a command is [0, id, name, parameters], its answer [1, id, error,
// result].
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

// The key of an element reference in WebDriver's JSON.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

class Marionette {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.waiting = new Map();
    this.buffer = Buffer.alloc(0);
    this.greeting = new Promise(resolve => { this.greeted = resolve; });
    socket.on('data', data => this.receive(data));
    socket.on('close', () => {
      for (const {reject} of this.waiting.values()) reject(new Error('Marionette closed the connection'));
      this.waiting.clear();
    });
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      const colon = this.buffer.indexOf(':');
      if (colon < 0) return;
      const length = Number(this.buffer.subarray(0, colon).toString());
      if (this.buffer.length < colon + 1 + length) return;
      const message = JSON.parse(this.buffer.subarray(colon + 1, colon + 1 + length).toString());
      this.buffer = this.buffer.subarray(colon + 1 + length);
      if (!Array.isArray(message)) {
        this.greeted(message);  // {applicationType, marionetteProtocol}
        continue;
      }
      const [, id, error, result] = message;
      const call = this.waiting.get(id);
      if (!call) continue;
      this.waiting.delete(id);
      if (error) call.reject(new Error(`${call.name}: ${error.error}: ${error.message}`));
      else call.resolve(result);
    }
  }

  send(name, parameters = {}) {
    const id = this.nextId++;
    const json = Buffer.from(JSON.stringify([0, id, name, parameters]));
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {name, resolve, reject});
      this.socket.write(Buffer.concat([Buffer.from(`${json.length}:`), json]));
    });
  }

  // The result's value, as most commands give it.
  async value(name, parameters) {
    return (await this.send(name, parameters)).value;
  }

  // Runs `body` as a function in the page, with `args`; returns its value.
  run(body, ...args) {
    return this.value('WebDriver:ExecuteScript', {script: body, args});
  }

  async element(selector) {
    return (await this.value('WebDriver:FindElement', {using: 'css selector', value: selector}))[ELEMENT];
  }

  // Presses and releases each key, in order (WebDriver's key values).
  async keys(...values) {
    const actions = values.flatMap(value => [{type: 'keyDown', value}, {type: 'keyUp', value}]);
    await this.send('WebDriver:PerformActions', {actions: [{type: 'key', id: 'keyboard', actions}]});
    await this.send('WebDriver:ReleaseActions');
  }
}

// A free TCP port on the loopback, for Marionette to listen on.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts firefox headless on a fresh profile and opens a session. Resolves to
// {marionette, stop}; rejects with `cannotStart` set where firefox could not
// be started at all.
async function startFirefox(binary, {width, height}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quendar-firefox-'));
  const port = await freePort();
  const prefs = {
    'marionette.port': port,
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.page': 0,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.aboutwelcome.enabled': false,
    'datareporting.policy.dataSubmissionEnabled': false,
    'toolkit.telemetry.reportingpolicy.firstRun': false,
    'app.update.disabledForTesting': true,
  };
  fs.writeFileSync(path.join(profile, 'user.js'),
                   Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
  const child = spawn(binary, ['--headless', '--marionette', '--no-remote', '--profile', profile, 'about:blank'],
                      {stdio: ['ignore', 'ignore', 'pipe'], env: {...process.env, MOZ_HEADLESS: '1'}});
  let stderr = '';
  child.stderr.on('data', d => { stderr += d; });
  let exited = null;
  const gone = new Promise(resolve => child.on('exit', (code, signal) => {
    exited = `exited with ${signal || code}`;
    resolve();
  }));
  child.on('error', e => { exited = e.message; });
  const stop = async () => {
    if (!exited) {
      child.kill('SIGTERM');
      await Promise.race([gone, new Promise(r => setTimeout(r, 5000))]);
      if (!exited) child.kill('SIGKILL');
    }
    fs.rmSync(profile, {recursive: true, force: true});
  };

  // Marionette listens once the browser is up.
  const end = Date.now() + 60000;
  let socket = null;
  while (!socket) {
    if (exited) {
      await stop();
      throw Object.assign(new Error(`firefox ${exited}: ${stderr.trim().slice(-500)}`), {cannotStart: true});
    }
    if (Date.now() > end) {
      await stop();
      throw new Error(`no Marionette on port ${port} after 60 s: ${stderr.trim().slice(-500)}`);
    }
    socket = await new Promise(resolve => {
      const s = net.connect(port, '127.0.0.1', () => resolve(s));
      s.on('error', () => resolve(null));
    });
    if (!socket) await new Promise(r => setTimeout(r, 200));
  }
  const marionette = new Marionette(socket);
  const hello = await marionette.greeting;
  if (hello.marionetteProtocol !== 3) throw new Error(`Marionette protocol ${hello.marionetteProtocol}`);
  await marionette.send('WebDriver:NewSession', {capabilities: {}});
  await marionette.send('WebDriver:SetWindowRect', {width, height});
  return {
    marionette,
    stop: async () => {
      try {
        await Promise.race([marionette.send('Marionette:Quit', {flags: ['eForceQuit']}),
                            new Promise(r => setTimeout(r, 5000))]);
      } catch (e) {
        // gone already
      }
      socket.destroy();
      await stop();
    },
  };
}

module.exports = {startFirefox, ELEMENT};
