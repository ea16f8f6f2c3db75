% timeResponses: draws the fitted chain's responses over time.
%
% Reads responses.csv from the current folder (Tarvelin's "Time responses..." and
% tarvelin-batch --export write it): a header line, then per time t [s] the torque [N.m] after a
% twist step of 1 rad (relaxation) and the twist [rad] after a torque step of 1 N.m (creep);
% an empty field where the chain has no such response. Draws both over a logarithmic time
% axis (the creep on a logarithmic axis too where it spans more than one and a half decades)
% and saves the figure as responses.png.
%
% Written for both MATLAB and GNU Octave: a plain script, '%' comments, single-quoted text.

respName = 'responses.csv';
respFid = fopen(respName, 'r');
if respFid < 0
  error('timeResponses:missingFile', '%s', ['Cannot open "' respName '" in ' pwd ...
        ': choose "Time responses..." in Tarvelin, or run tarvelin-batch --export, first.']);
end
respLine = fgetl(respFid);  % the header
respData = zeros(0, 3);
respLine = fgetl(respFid);
while ischar(respLine)
  if ~isempty(strtrim(respLine))
    respFields = strsplit(strtrim(respLine), ',', 'CollapseDelimiters', false);
    if numel(respFields) ~= 3
      fclose(respFid);
      error('timeResponses:badFile', '%s', ['"' respName '": the line "' respLine ...
            '" does not hold three fields.']);
    end
    respData(end + 1, :) = str2double(respFields);
  end
  respLine = fgetl(respFid);
end
fclose(respFid);
respData = respData(respData(:, 1) > 0, :);  % t = 0 has no place on a logarithmic axis
if isempty(respData)
  error('timeResponses:badFile', '%s', ['"' respName '" holds no responses to draw.']);
end

respFigure = figure('Name', 'Time responses', 'NumberTitle', 'off', 'Color', 'w');
set(respFigure, 'PaperUnits', 'inches', 'PaperPositionMode', 'manual', ...
    'PaperPosition', [0 0 10 7.5]);
respTitles = {'Relaxation: torque after a twist step of 1 rad', ...
              'Creep: twist after a torque step of 1 N.m'};
respLabels = {'Torque [N.m]', 'Twist [rad]'};
respMissing = {'This chain has no relaxation response: a twist step would take an infinite torque.', ...
               'This chain has no creep response.'};
respTops = [0.57 0.09];
for respPanel = 1:2
  axes('Position', [0.12 respTops(respPanel) 0.83 0.36]);
  respValues = respData(:, respPanel + 1);
  if all(isnan(respValues))
    axis off;
    text(0.5, 0.5, respMissing{respPanel}, 'Units', 'normalized', ...
         'HorizontalAlignment', 'center');
    title(respTitles{respPanel});
    fprintf('%s: none\n', respTitles{respPanel});
    continue;
  end
  semilogx(respData(:, 1), respValues, '-', 'LineWidth', 1.5);
  % A creep that grows over decades, as a chain that flows does, shows on a logarithmic axis.
  if respPanel == 2 && all(respValues > 0) && max(respValues) / min(respValues) > 10^1.5
    set(gca, 'YScale', 'log');
  end
  grid on;
  xlim([respData(1, 1), respData(end, 1)]);
  ylabel(respLabels{respPanel});
  xlabel('Time t [s]');
  title(respTitles{respPanel});
  fprintf('%s: from %.6g to %.6g\n', respTitles{respPanel}, respValues(1), respValues(end));
end

print(respFigure, '-dpng', '-r100', 'responses.png');
disp(['Saved the figure as ' fullfile(pwd, 'responses.png')]);
